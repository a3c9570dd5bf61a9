/*
 * Turns each frame's game time into drawn frames and captures. Render splits the captures that are
 * due from the waiting ones, draws the window or benchmark frame, then has TakeDueCaptures draw
 * again at the capture size. Both paths go through EnsureRenderer, which gets a context and
 * renderer on first need, and then DrawFrame, which relies on that renderer being there.
 */
#include "engine/scene/RenderModule.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderComponent.h"

namespace engine {

namespace {
// Game time accumulates 1/60 s steps in a double: a capture at 1.0 s must not miss the frame
// that reads 0.99999999.
constexpr double kTimeSlack = 1e-9;
}  // namespace

RenderModule::RenderModule(Platform& platform, RenderModuleDef def) : _platform(platform), _def(std::move(def)) {
    // The list is taken out of the definition and fed through RequestCapture, so captures given in
    // any order end up sorted by time.
    std::vector<CaptureRequest> captures = std::move(_def.captures);
    _def.captures.clear();
    for (CaptureRequest& c : captures) RequestCapture(std::move(c));
}

RenderModule::~RenderModule() {
    // GL objects go while their context is still current, and before the renderer.
    _offscreen.reset();
    _ownRenderer.reset();
}

RenderModule* RenderModule::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetModule<RenderModule>() : nullptr;
}

void RenderModule::RequestCapture(CaptureRequest request) {
    // Kept in time order; equal times keep the order they were asked for.
    auto at = std::upper_bound(_pending.begin(), _pending.end(), request.time,
                               [](double t, const CaptureRequest& c) { return t < c.time; });
    _pending.insert(at, std::move(request));
}

void RenderModule::PollInput(Input& input) {
    const IntSize size = _platform.ScreenSize();
    input.SetScreenSize(size.width, size.height);
}

void RenderModule::LateFrame(float dt) { ParticleSystem::SimulateAll(dt); }

bool RenderModule::EnsureRenderer() {
    if (_renderer) return true;
    if (_graphicsFailed) return false;
    if (_def.sharedRenderer) {
        _renderer = _def.sharedRenderer;
        return true;
    }
    _graphicsFailed = true;  // one attempt, one message
    if (!_platform.EnsureGraphics()) {
        _graphicsError = "no OpenGL ES 3 context could be made (see the error above)";
        return false;
    }
    std::string error;
    _ownRenderer = Renderer::Create(&error);
    if (!_ownRenderer) {
        _graphicsError = "the renderer did not start: " + error;
        Log::Error("Cannot draw: " + _graphicsError);
        return false;
    }
    _renderer = _ownRenderer.get();
    // Reached only on success. After a failure the flag stays set, so later calls return false at
    // once, and _graphicsError is kept for the capture results.
    _graphicsFailed = false;
    return true;
}

// Needs an EnsureRenderer call that returned true. A null target means the screen, and the passes
// then get their frame size from `size`.
void RenderModule::DrawFrame(RenderTarget* target, IntSize size, bool offscreen) {
    // Before any camera clears, the frame shows the main camera's background (with no camera
    // at all, the engine's default sky colour).
    const Camera* main = Camera::main();
    const Color clear = main ? main->backgroundColor : SceneEnvironment{}.background;
    _renderer->BeginFrame(target, size, clear);
    FrameContext ctx{*_renderer, target ? target->Size() : size, offscreen};
    RenderPasses::RunAll(ctx);
    _renderer->EndFrame();
    ++_framesDrawn;
}

// The due captures share one target and one draw. If the renderer or the target fails, each still
// gets a result carrying that error.
void RenderModule::TakeDueCaptures() {
    const Engine::Clock& clock = Engine::Current().clock();
    std::unique_ptr<RenderTarget> target;
    std::string failure;
    if (!EnsureRenderer()) {
        failure = _graphicsError;
    } else {
        target = std::make_unique<RenderTarget>(_def.captureSize.width, _def.captureSize.height, _def.captureSamples);
        if (!target->Valid()) failure = "no off-screen target of " + std::to_string(_def.captureSize.width) + " x " +
                                        std::to_string(_def.captureSize.height) + ": " + target->Error();
        else DrawFrame(target.get(), _def.captureSize, true);
    }
    for (CaptureRequest& c : _due) {
        CaptureResult r;
        r.frame = clock.frameCount;
        r.time = clock.time;
        r.error = failure;
        if (failure.empty()) {
            if (c.onCaptured) c.onCaptured(*target);
            // An empty path skips the file. If SavePng fails without giving a reason, the fallback
            // text keeps the capture from counting as ok.
            if (!c.path.empty() && !target->SavePng(c.path, &r.error) && r.error.empty())
                r.error = "could not write " + c.path;
        }
        r.ok = r.error.empty();
        if (!r.ok) Log::Error("Capture at " + std::to_string(c.time) + " s" + (c.path.empty() ? "" : " (" + c.path + ")") +
                              " failed: " + r.error);
        // Moved last, because the log line above still reads the request's time and path.
        r.request = std::move(c);
        _results.push_back(std::move(r));
    }
    _due.clear();
}

void RenderModule::Render(bool glWanted) {
    const double now = Engine::Current().clock().time;
    // _pending is sorted, so the scan can stop at the first later capture: with times 0.5, 1 and 3
    // at now = 1, due becomes 2.
    size_t due = 0;
    while (due < _pending.size() && _pending[due].time <= now + kTimeSlack) ++due;
    if (due) {
        // Due requests get their own list, so a callback that calls RequestCapture grows _pending
        // and not the list being looped over.
        _due.assign(std::make_move_iterator(_pending.begin()), std::make_move_iterator(_pending.begin() + due));
        _pending.erase(_pending.begin(), _pending.begin() + due);
    }

    if (glWanted && EnsureRenderer()) {
        DrawFrame(nullptr, _platform.ScreenSize(), false);
    } else if (!glWanted && _def.drawEveryFrameOffscreen && EnsureRenderer()) {
        if (!_offscreen || _offscreen->Size() != _def.offscreenSize)
            _offscreen = std::make_unique<RenderTarget>(_def.offscreenSize.width, _def.offscreenSize.height,
                                                        _def.captureSamples);
        if (_offscreen->Valid()) DrawFrame(_offscreen.get(), _def.offscreenSize, true);
    }
    // With a window this draws the same frame a second time, so _framesDrawn can rise by two.
    if (!_due.empty()) TakeDueCaptures();

    RenderComponent::UpdateVisibility();
}

}  // namespace engine
