#pragma once
// Records a run's input as a script that `--input` replays: every pointer and key event the
// frame's input received (from the window, a script or the bot), at the game time of its frame
// and in design pixels (1080 x 1920, origin bottom left; a pointer off the screen is held to
// its edge), and each frame as a line `<time> frame <real seconds>` of its own, so that a
// replay on a virtual clock steps the very frames the window measured; the screen's size, which
// the interface is laid out for, as a line `<time> screen <width> <height>` at the start and
// at every change. Written as the run goes,
// a line at a time, so a run that dies keeps what it played.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace engine {

class InputRecorder : public EngineModule {
public:
    // Opens the file to record into (written from its start); null with `error` set when it
    // cannot be written.
    static std::FILE* OpenFile(const std::string& path, std::string* error);
    // Takes over a file from OpenFile.
    explicit InputRecorder(std::FILE* file) : _file(file) {}
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // After every module that feeds input, so the frame's events are all in.
    void PollInput(Input& input) override;
    void AfterRender() override;

private:
    std::FILE* _file;
    std::vector<InputEvent> _frameEvents;
    int _width = 0, _height = 0;  // the screen last written down
    int64_t _frameCount = 0;
    float _scaleX = 1.f, _scaleY = 1.f;
};

}  // namespace engine
