/*
 * Ties the interface to the engine's frame: the constructor adds two draw passes, and the
 * destructor removes them by the ids it kept. The pass callbacks capture nothing and look the
 * canvases up when they run, so canvases made later are drawn too.
 */
#include "engine/ui/UiModule.h"

#include "engine/core/Input.h"
#include "engine/render/RenderPasses.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDraw.h"

namespace engine {

UiModule::UiModule() {
    _worldPass = RenderPasses::Add(kWorldCanvasPassOrder,
                                   [](FrameContext& f) { ui::DrawCanvases(f.renderer, CanvasRenderMode::WorldSpace); });
    _overlayPass = RenderPasses::Add(kOverlayPassOrder,
                                     [](FrameContext& f) { ui::DrawCanvases(f.renderer, CanvasRenderMode::ScreenOverlay); });
}

UiModule::~UiModule() {
    RenderPasses::Remove(_overlayPass);
    RenderPasses::Remove(_worldPass);
}

void UiModule::LayoutAll() {
    for (Canvas* c : Canvas::RootsInDrawOrder()) c->UpdateLayout();
}

void UiModule::UIEvents() {
    // Layout comes first so that the pointer events meet rectangles that fit the current screen.
    LayoutAll();
    Engine& e = Engine::Current();
    const Input& in = e.input();
    _events.Process(in.frameEvents(), in.pointerPosition(), in.pointerIsDown(), e.clock().realTime);
}

void UiModule::Animate(float deltaTime) {
    Animator::AdvanceAll(deltaTime, Engine::Current().clock().unscaledDeltaTime);
}

}  // namespace engine
