#pragma once
// RenderModule: the presentation back end in the engine's frame.
//   PollInput  the screen size (the window's drawable pixels; headless the virtual screen)
//   LateFrame  particle systems simulate with the frame's delta time
//   Render     draws the frame when the window shows one or a capture is due, then tells
//              renderers whose visibility changed
//
// A frame is drawn by beginning it on a target, running every RenderPasses pass (cameras at
// order 0, interfaces at 100 and above) and ending it. Headless, nothing is drawn unless a
// capture is due: no GL call is made and no context exists until then. The simulation never
// depends on that choice (visibility is worked out on the CPU every frame), so a run with a
// capture is the same run as one without.
//
// A capture is due at the first frame whose game time is at or past its time. It draws the
// frame into an off-screen target of the capture size (1080 x 1920 unless told otherwise),
// headless or windowed (a window's frame is drawn again at that size), and writes a PNG or
// hands the target to a callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

namespace engine {

class Renderer;
class RenderTarget;

struct CaptureRequest {
    double time = 0.0;  // game seconds
    std::string path;   // PNG to write; may be empty when `onCaptured` takes the pixels
    std::function<void(const RenderTarget&)> onCaptured;
};

struct CaptureResult {
    CaptureRequest request;
    bool ok = false;
    std::string error;
    int64_t frame = 0;  // the frame it was taken at
    double time = 0.0;  // that frame's game time
};

struct RenderModuleDef {
    std::vector<CaptureRequest> captures;
    IntSize captureSize{1080, 1920};
    int captureSamples = 4;
    // Headless: draw every frame into an off-screen target of `offscreenSize` (benchmarks,
    // to measure the whole frame's CPU cost without a window).
    bool drawEveryFrameOffscreen = false;
    IntSize offscreenSize{1080, 1920};
    // A renderer made by the caller on the platform's context (tests share one); none: the
    // module makes its own when it first draws.
    Renderer* sharedRenderer = nullptr;
};

class RenderModule : public EngineModule {
public:
    explicit RenderModule(Platform& platform, RenderModuleDef def = {});
    ~RenderModule() override;
    RenderModule(const RenderModule&) = delete;
    RenderModule& operator=(const RenderModule&) = delete;

    // The current engine's render module, or null.
    static RenderModule* Current();

    // A capture at game time `time` (the next frame drawn, if that time has passed).
    void RequestCapture(CaptureRequest request);
    const std::vector<CaptureResult>& CaptureResults() const { return _results; }
    // Captures whose time has not come yet (at exit: captures the run ended before).
    const std::vector<CaptureRequest>& PendingCaptures() const { return _pending; }

    // Null until the first frame is drawn (and always headless without captures).
    Renderer* GetRenderer() const { return _renderer; }
    int64_t FramesDrawn() const { return _framesDrawn; }

    void PollInput(Input& input) override;
    void LateFrame(float dt) override;
    void Render(bool glWanted) override;

private:
    bool EnsureRenderer();
    void DrawFrame(RenderTarget* target, IntSize size, bool offscreen);
    void TakeDueCaptures();

    Platform& _platform;
    RenderModuleDef _def;
    std::unique_ptr<Renderer> _ownRenderer;
    Renderer* _renderer = nullptr;
    bool _graphicsFailed = false;
    std::string _graphicsError;
    std::unique_ptr<RenderTarget> _offscreen;
    std::vector<CaptureRequest> _pending;  // in time order
    std::vector<CaptureRequest> _due;
    std::vector<CaptureResult> _results;
    int64_t _framesDrawn = 0;
};

}  // namespace engine
