#include "content/CameraContent.h"

#include <cmath>

#include "engine/camera/VirtualCamera.h"
#include "game/camera/CameraHelper.h"
#include "game/cargo/Drag.h"
#include "game/common/GameEventsHolder.h"
#include "game/game_flow/GameState.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// Where the cargo stands on the rocket while it is placed (the rocket stands at the origin), the
// point both framings turn about, and its distance from the pad framing's camera.
constexpr Vector3 kCargoMiddle{0.f, 1.5f, -0.8f};
constexpr float kCargoDistance = 8.4f;

// A still camera `elevation` degrees above the cargo's middle, looking at `lookAt`.
GameObject& StillCamera(Scene& scene, const char* name, float elevation, float distance, Vector3 lookAt, int priority) {
    GameObject& go = scene.Create(name);
    go.SetActive(false);
    const float a = glm::radians(elevation);
    go.transform().SetPosition(kCargoMiddle + Vector3{0.f, std::sin(a), -std::cos(a)} * distance);
    go.transform().LookAt(lookAt);
    go.Add<VirtualCamera>().priority = priority;
    return go;
}

// Binds the camera helper to every drag while the scene lives: the drag's events belong to the
// engine, the helper to this scene.
class DragFraming : public Behaviour {
public:
    Ref<CameraHelper> _helper;

    void OnCreate() override {
        _subs.Add(DragRigidHandler::DragStarted().Subscribe([this] {
            if (_helper) _helper->OnDragStarted();
        }));
        _subs.Add(DragRigidHandler::DragEnded().Subscribe([this] {
            if (_helper) _helper->OnDragEnded();
        }));
    }
    void OnDestroy() override { _subs.Clear(); }

private:
    SubscriptionBag _subs;
};

}  // namespace

void BuildDragFraming(Scene& scene, PreparationState& preparation, GameEventsHolder& events) {
    // Dragging, the shelves are seen from above, so the player sees where a body will stand.
    GameObject& drag = StillCamera(scene, "DragCamera", 20.f, kCargoDistance, kCargoMiddle, kDragCameraPriority);
    // The belts' band across the cargo, a little nearer.
    GameObject& belt = StillCamera(scene, "BeltCamera", 16.f, kCargoDistance * 0.94f, kCargoMiddle - Vector3{0.f, 0.3f, 0.f},
                                   kBeltCameraPriority);

    GameObject& go = scene.Create("DragFraming");
    auto& helper = go.Add<CameraHelper>();
    helper._dragCamera = &drag;
    helper._beltCamera = &belt;
    go.Add<DragFraming>()._helper = &helper;

    // The helper leaves the belt camera on when no player look is in the scene; the flight and
    // the next level are framed by the rig all the same.
    Ref<GameObject> beltRef(&belt);
    auto beltOff = [beltRef] {
        if (beltRef) beltRef->SetActive(false);
    };
    preparation.onExit.AddPersistentListener(beltOff);
    events.Preparing.Subscribe(beltOff);
}

}  // namespace content
