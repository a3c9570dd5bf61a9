/*
 * Parses input scripts and plays them into Input. LoadInputScript hands a file's text to
 * ParseInputScript, which sorts its lines into events, frame durations and screens, or stops at
 * the first bad line and returns just an error. ScriptedInputModule orders the events by time, and
 * PollInput feeds those due by the time the coming frame will reach, so it has to run before the
 * clock moves. On a virtual clock with frame lines it also sets the frame's duration, and
 * AfterRender asks to quit once the durations are used up.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

constexpr double kTimeSlack = 1e-9;        // 1/60 s steps summed in a double land a hair short
constexpr double kMaxFrameDelta = 1.0 / 3.0;  // the engine's own cap on one frame's time

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits off the next whitespace-separated word of `rest`.
std::string_view NextWord(std::string_view& rest) {
    // At the end of the text this returns an empty word and leaves `rest` empty. ParseLine relies
    // on that to detect both missing words and extra ones.
    size_t b = 0;
    while (b < rest.size() && IsSpace(rest[b])) ++b;
    size_t e = b;
    while (e < rest.size() && !IsSpace(rest[e])) ++e;
    std::string_view word = rest.substr(b, e - b);
    rest.remove_prefix(e);
    return word;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The whole word must be a number, so "1.5x" fails. from_chars also accepts "inf" and "nan", which
// the isfinite test turns away.
bool ParseNumber(std::string_view s, double& out) {
    if (s.empty() || s.front() == '+') return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// The error of one line, or empty when it parsed into `ev` (or, for a frame line, into `frame`:
// its duration; `frame` is left negative for an event).
std::string ParseLine(std::string_view rest, ScriptedEvent& ev, double& frame, ScriptedScreen& screen) {
    const std::string_view timeWord = NextWord(rest);
    double t;
    if (!ParseNumber(timeWord, t) || t < 0)
        return "expected a time in game seconds (a number, 0 or more) at the start of the line, got '" +
               std::string(timeWord) + "'";
    ev.time = t;
    const std::string_view kind = NextWord(rest);
    if (kind.empty()) return "expected down, move, up, key, frame or screen after the time";
    if (kind == "screen") {
        const std::string_view ws = NextWord(rest), hs = NextWord(rest);
        double w, h;
        // The range is tested before the casts to int below, so they cannot overflow. Comparing
        // with floor refuses fractions such as 540.5.
        if (!ParseNumber(ws, w) || !ParseNumber(hs, h) || w < 1 || h < 1 || w > 16384 || h > 16384 || w != std::floor(w) ||
            h != std::floor(h))
            return "expected the screen's width and height in pixels (whole numbers from 1 to 16384) after 'screen', got '" +
                   std::string(ws) + " " + std::string(hs) + "'";
        const std::string_view extra = NextWord(rest);
        if (!extra.empty()) return "expected the line to end after 'screen WIDTH HEIGHT', got '" + std::string(extra) + "'";
        // A width above zero is also how ParseInputScript recognises a screen line.
        screen = {t, static_cast<int>(w), static_cast<int>(h)};
        return {};
    }
    if (kind == "frame") {
        const std::string_view dtWord = NextWord(rest);
        if (!ParseNumber(dtWord, frame) || frame <= 0)
            return "expected the frame's real time in seconds (a number above 0) after 'frame', got '" +
                   std::string(dtWord) + "'";
        const std::string_view extra = NextWord(rest);
        if (!extra.empty()) return "expected the line to end after 'frame SECONDS', got '" + std::string(extra) + "'";
        return {};
    }
    if (kind == "key") {
        // Takes the rest of the line instead of one word, so a key name may contain spaces.
        const std::string_view name = Trim(rest);
        if (name.empty()) return "expected a key name after 'key' (for example Escape)";
        ev.kind = InputEvent::Kind::Key;
        ev.key = std::string(name);
        return {};
    }
    if (kind == "down") ev.kind = InputEvent::Kind::PointerDown;
    else if (kind == "move") ev.kind = InputEvent::Kind::PointerMove;
    else if (kind == "up") ev.kind = InputEvent::Kind::PointerUp;
    else return "expected down, move, up, key, frame or screen after the time, got '" + std::string(kind) + "'";

    const std::string k(kind);
    const std::string_view xs = NextWord(rest), ys = NextWord(rest);
    if (xs.empty() || ys.empty()) return "expected x and y in design pixels after '" + k + "'";
    double x, y;
    if (!ParseNumber(xs, x) || x < 0 || x > Screen::kDesignWidth)
        return "expected x from 0 to " + std::to_string(Screen::kDesignWidth) + " (design pixels), got '" +
               std::string(xs) + "'";
    if (!ParseNumber(ys, y) || y < 0 || y > Screen::kDesignHeight)
        return "expected y from 0 to " + std::to_string(Screen::kDesignHeight) +
               " (design pixels, 0 at the bottom), got '" + std::string(ys) + "'";
    const std::string_view extra = NextWord(rest);
    if (!extra.empty()) return "expected the line to end after '" + k + " x y', got '" + std::string(extra) + "'";
    // Stays in design pixels; PollInput scales it at delivery, when the actual screen size is
    // known.
    ev.position = {static_cast<float>(x), static_cast<float>(y)};
    return {};
}

}  // namespace

InputScript ParseInputScript(std::string_view text, std::string_view name) {
    InputScript script;
    int lineNo = 0;
    // Below any time ParseLine accepts, so a first frame line at time 0 passes the order check.
    double lastFrameTime = -1.0;
    // The lineNo test lets an empty text through once; it counts as one blank line and gives a
    // good script with no events.
    while (!text.empty() || lineNo == 0) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        // Trimming also drops the '\r' of Windows line endings, so such files parse the same.
        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#') {
            if (text.empty()) break;
            continue;
        }
        ScriptedEvent ev;
        ev.line = lineNo;
        double frame = -1.0;
        ScriptedScreen screen;
        std::string error = ParseLine(content, ev, frame, screen);
        // Each frame ends after the one before: a frame line out of order is a recording cut
        // or shuffled by hand, whose replay would step other frames.
        if (error.empty() && frame > 0 && ev.time <= lastFrameTime) {
            // 17 significant digits tell any two doubles apart, so the message never shows two
            // different times as equal.
            char before[32];
            std::snprintf(before, sizeof before, "%.17g", lastFrameTime);
            error = "expected a frame line's time to be after the frame before it (" + std::string(before) +
                    "): frame lines are a recording's frames in order";
        }
        if (!error.empty()) {
            // Lines already parsed are thrown away, so a caller cannot play the first half of a
            // broken script.
            script.events.clear();
            script.frames.clear();
            script.screens.clear();
            script.error = std::string(name) + ":" + std::to_string(lineNo) + ": " + error;
            return script;
        }
        if (frame > 0) {
            lastFrameTime = ev.time;
            script.frames.push_back(frame);
        } else if (screen.width > 0) {
            script.screens.push_back(screen);
        } else {
            script.events.push_back(std::move(ev));
        }
        if (text.empty()) break;
    }
    return script;
}

InputScript LoadInputScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        InputScript s;
        s.error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return s;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        InputScript s;
        s.error = path + ": cannot be read";
        return s;
    }
    return ParseInputScript(text.str(), path);
}

ScriptedInputModule::ScriptedInputModule(std::vector<ScriptedEvent> events, std::vector<double> frames)
    : _events(std::move(events)), _frames(std::move(frames)) {
    // Sorts indices and leaves _events in file order, so a larger index always means a later line.
    // PollInput uses that to restore file order within a frame.
    _order.resize(_events.size());
    for (uint32_t i = 0; i < _order.size(); ++i) _order[i] = i;
    std::stable_sort(_order.begin(), _order.end(),
                     [this](uint32_t a, uint32_t b) { return _events[a].time < _events[b].time; });
}

void ScriptedInputModule::PollInput(Input& input) {
    Engine& engine = Engine::Current();
    const bool replaysFrames = engine.options().virtualClock && !_frames.empty();
    // Comes before the early return below, because recorded frames still need their durations
    // after the last event has been delivered.
    if (replaysFrames && _nextFrame < _frames.size()) engine.SetMeasuredDelta(_frames[_nextFrame++]);
    if (_next >= _order.size()) return;
    // Input comes before the clocks move: this is the time the coming frame will have.
    const Engine::Clock& clock = engine.clock();
    const int fps = clock.targetFrameRate > 0 ? clock.targetFrameRate : 60;
    double dt = 1.0 / fps;
    // _nextFrame was advanced above, so the entry before it is this frame's duration. The cap
    // matches the engine's: a recorded 0.5 s moves the clock by 1/3 s, and predicting more would
    // deliver events too early.
    if (replaysFrames && _nextFrame > 0) dt = std::min(_frames[_nextFrame - 1], kMaxFrameDelta);
    else if (!engine.options().virtualClock && _measuredDelta >= 0) dt = std::min(_measuredDelta, kMaxFrameDelta);
    const double frameTime = clock.time + dt;

    // From time 0 at 60 frames a second, frameTime is about 0.0167: an event at 0.01 goes out now,
    // one at 0.02 waits for the next frame.
    _batch.clear();
    while (_next < _order.size() && _events[_order[_next]].time <= frameTime + kTimeSlack) _batch.push_back(_order[_next++]);
    // If the file lists 0.02 before 0.01 and both fall due in one frame, _order yields indices 1,
    // 0 and this makes them 0, 1 again.
    std::sort(_batch.begin(), _batch.end());  // one frame's events in file order

    // The inverse of the recorder's scale: a screen 540 wide gives 0.5, so design x 560 arrives as
    // 280.
    const float sx = static_cast<float>(input.screenWidth()) / Screen::kDesignWidth;
    const float sy = static_cast<float>(input.screenHeight()) / Screen::kDesignHeight;
    for (uint32_t i : _batch) {
        const ScriptedEvent& ev = _events[i];
        InputEvent e;
        e.kind = ev.kind;
        e.position = {ev.position.x * sx, ev.position.y * sy};
        e.key = ev.key;
        input.Feed(e);
    }
}

void ScriptedInputModule::AfterRender() {
    // The recorded run ended after its last frame; so does its replay, on the same frame.
    Engine& engine = Engine::Current();
    if (engine.options().virtualClock && !_frames.empty() && _nextFrame >= _frames.size()) engine.RequestQuit();
}

}  // namespace engine
