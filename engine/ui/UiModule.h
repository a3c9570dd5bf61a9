#pragma once
// UiModule: the interface in the frame. In the interface events phase it lays out every
// canvas for the current screen and sends the frame's pointer events (EventSystem); in the
// animate phase it advances the animators; and it adds the interface's draw passes:
//   order 50:  world-space canvases, after every camera has drawn the scene (order 0) so they
//              are depth-tested against it, and before the overlays so those stay on top;
//   order 100: screen overlays, over everything.
// The program adds it once: engine.AddModule<UiModule>().
#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class UiModule : public EngineModule {
public:
    static constexpr int kWorldCanvasPassOrder = 50;
    static constexpr int kOverlayPassOrder = 100;

    UiModule();
    ~UiModule() override;
    UiModule(const UiModule&) = delete;
    UiModule& operator=(const UiModule&) = delete;

    EventSystem& events() { return _events; }

    void UIEvents() override;
    void Animate(float deltaTime) override;

    // Lays out every enabled root canvas for the current screen size.
    static void LayoutAll();

private:
    EventSystem _events;
    int _worldPass = 0;
    int _overlayPass = 0;
};

}  // namespace engine
