#include "game/camera/Billboards.h"

namespace game {

void UIBillboard::OnCreate() {
    Init(transform().parent());
    _camera = Camera::main();
    if (_camera) {
        if (_canvas) _canvas->worldCamera = _camera->ViewSource();
        transform().SetParent(&_camera->transform(), true);
    }
    // Watches the carrier even while this behaviour is switched off for being out of view,
    // so a billboard whose carrier is gone never lingers.
    StartRoutine(WatchCarrier());
}

Routine UIBillboard::WatchCarrier() {
    while (true) {
        if (!Target()) {
            Destroy(gameObject());
            co_return;
        }
        co_await NextFrame{};
    }
}

void UIBillboard::OnLateFrame() {
    Transform* t = Target();
    if (!t) {
        Destroy(gameObject());
        return;
    }
    transform().SetPosition(t->position() + Vector3{0.f, _yOffset, 0.f});
}

}  // namespace game
