/*
 * Turns a run's input into the text lines that a script replay reads. PollInput copies the frame's
 * events and works out the scale from screen to design pixels; AfterRender then stamps that copy
 * with the clock's time and writes it, so the two must run in that order within a frame. A frame's
 * text is a screen line if the size changed, then the frame line, then its events.
 */
#include "engine/input/InputRecorder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace engine {

namespace {
// The shortest text that reads back as the same double: a replay must land on the same frames.
std::string Exact(double v) {
    // Without a precision, to_chars needs at most 24 characters for a double, so 32 leave room. It
    // writes no terminator, hence the length taken from r.ptr.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

std::FILE* InputRecorder::OpenFile(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        if (error) *error = "cannot write '" + path + "' (" + std::strerror(errno) + ")";
        return nullptr;
    }
    std::fputs("# A recorded run: replay it with --headless --input FILE, the same --seed, on a copy of the data\n"
               "# directory it started from. Each frame is a line `time frame seconds`; events in design pixels.\n",
               file);
    std::fflush(file);
    return file;
}

InputRecorder::~InputRecorder() {
    if (_file) std::fclose(_file);
}

void InputRecorder::PollInput(Input& input) {
    _frameEvents.clear();
    for (const InputEvent& e : input.frameEvents())
        if (e.kind != InputEvent::Kind::Quit && e.kind != InputEvent::Kind::Resize) _frameEvents.push_back(e);
    // The floor of 1 keeps a zero-sized window from dividing by zero. A screen 540 wide gives 1080
    // / 540 = 2.
    _scaleX = static_cast<float>(Screen::kDesignWidth) / static_cast<float>(std::max(input.screenWidth(), 1));
    _scaleY = static_cast<float>(Screen::kDesignHeight) / static_cast<float>(std::max(input.screenHeight(), 1));
}

void InputRecorder::AfterRender() {
    // The frame's own time, now that its clocks have moved: what the replay's frame will have.
    const Engine::Clock& clock = Engine::Current().clock();
    const std::string time = Exact(clock.time);
    std::string out;
    const Input& input = Engine::Current().input();
    if (input.screenWidth() != _width || input.screenHeight() != _height) {
        _width = input.screenWidth();
        _height = input.screenHeight();
        out += (_frameCount == 0 ? std::string("0") : time) + " screen " + std::to_string(_width) + " " + std::to_string(_height) + "\n";
    }
    ++_frameCount;
    out += time + " frame " + Exact(clock.frameDelta) + "\n";
    for (const InputEvent& e : _frameEvents) {
        if (e.kind == InputEvent::Kind::Key) {
            out += time + " key " + e.key + "\n";
            continue;
        }
        const char* kind = e.kind == InputEvent::Kind::PointerDown ? "down" : e.kind == InputEvent::Kind::PointerUp ? "up" : "move";
        // ParseLine refuses coordinates outside the design area, so one unclamped drag past the
        // edge would make the whole recording unreadable.
        const double x = std::clamp(static_cast<double>(e.position.x * _scaleX), 0.0, double(Screen::kDesignWidth));
        const double y = std::clamp(static_cast<double>(e.position.y * _scaleY), 0.0, double(Screen::kDesignHeight));
        out += time + " " + kind + " " + Exact(x) + " " + Exact(y) + "\n";
    }
    std::fputs(out.c_str(), _file);
    std::fflush(_file);
}

}  // namespace engine
