#pragma once
// Scripted input: a file of pointer and key events played into Input at set game times, so a
// run can be driven exactly as a finger would drive it, and repeated.
//
//   # comment lines and blank lines are ignored
//   0.5 down 540 300        time (game seconds), then down|move|up and x y in design pixels
//   0.6 move 560 420        (1080 x 1920, origin bottom left), scaled to the actual screen
//   0.7 up 560 420
//   2   key Escape          time, key, then the key's name (the rest of the line)
//   0.0166 frame 0.0166     the game time a frame ends at, frame, then the real time it stood for
//   0 screen 540 960        the recorded screen's size in pixels, from that time on
//
// An event is delivered at the first frame whose game time is at or past its time; events of
// one frame go in file order. Frame lines are a recorded run's frames, from its first, in
// order (their times rising): on a virtual clock each frame of the replay takes its line's
// time, as the recorded window measured it (the fuel burns and the ramps climb per frame, so a
// replay must step the same frames), and the run ends after the last one, where the recording
// ended. A windowed run keeps its own clock and leaves them aside. The interface is laid out
// for the screen's size, so a headless replay makes its screen the recorded one's. A malformed line is an error
// naming the file, the line and what was expected, before anything runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace engine {

struct ScriptedEvent {
    double time = 0.0;
    InputEvent::Kind kind = InputEvent::Kind::PointerMove;  // PointerDown/Move/Up or Key
    Vector2 position{0.f};  // design pixels
    std::string key;
    int line = 0;  // in the file, for messages
};

struct ScriptedScreen {
    double time = 0.0;
    int width = 0, height = 0;  // pixels
};

struct InputScript {
    std::vector<ScriptedEvent> events;  // in file order
    std::vector<double> frames;         // the frame lines' durations (seconds), in order
    std::vector<ScriptedScreen> screens;  // the screen lines, in order
    std::string error;  // "<file>:<line>: <what was expected>"; empty when the script is good
    bool ok() const { return error.empty(); }
};

// `name` is what errors call the file.
InputScript ParseInputScript(std::string_view text, std::string_view name);
// Reads and parses a file; an unreadable file is an error "<file>: cannot be read (...)".
InputScript LoadInputScript(const std::string& path);

class ScriptedInputModule : public EngineModule {
public:
    explicit ScriptedInputModule(std::vector<ScriptedEvent> events, std::vector<double> frames = {});

    // Windowed runs: the real time the coming frame will stand for, as given to the engine
    // (headless runs know it from the virtual clock).
    void SetMeasuredDelta(double seconds) { _measuredDelta = seconds; }

    // Events still to come.
    size_t Remaining() const { return _order.size() - _next; }

    void PollInput(Input& input) override;
    void AfterRender() override;

private:
    std::vector<ScriptedEvent> _events;  // file order
    std::vector<double> _frames;         // a recording's frame durations
    size_t _nextFrame = 0;
    std::vector<uint32_t> _order;        // event indices by time (ties in file order)
    std::vector<uint32_t> _batch;        // this frame's, put back in file order
    size_t _next = 0;
    double _measuredDelta = -1.0;
};

}  // namespace engine
