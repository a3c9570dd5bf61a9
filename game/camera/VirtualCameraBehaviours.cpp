/*
 * Links virtual cameras to the level's events through subscriptions made on the first frame, which
 * set or clear the follow target and restore the start position; the height lock acts inside the
 * camera's own pipeline instead.
 */
#include "game/camera/VirtualCameraBehaviours.h"

#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"

namespace game {

void VirtualCameraTargetSetter::OnFirstFrame() {
    if (LevelLogic* level = LevelLogic::Instance)
        _subs.Add(level->Prepared.Subscribe([this] {
            // Looked up when the event fires, so each preparation follows the rocket the level
            // holds then.
            RocketBase* rocket = LevelLogic::Instance ? LevelLogic::Instance->Rocket() : nullptr;
            SetTarget(rocket ? &rocket->transform() : nullptr);
        }));
    if (GameEventsHolder* events = LevelState::Events()) _subs.Add(events->Ended.Subscribe([this] { SetTarget(nullptr); }));
}

void VirtualCameraTargetSetter::SetTarget(engine::Transform* target) {
    if (_camera) _camera->follow = target;
}

void VirtualCameraPositionResetter::OnFirstFrame() {
    // Stored before subscribing, so a reset by the event never uses the zero default.
    _startPos = transform().position();
    if (GameEventsHolder* events = LevelState::Events()) _subs.Add(events->Preparing.Subscribe([this] { ResetPosition(); }));
}

void VirtualCameraPositionResetter::ResetPosition() {
    if (_camera) _camera->ForceCameraPosition(_startPos, Quat::Identity());
}

void LockCameraY::PostPipelineStageCallback(VirtualCamera&, CameraStage stage, engine::CameraState& state, float) {
    if (stage == CameraStage::Body && enabled()) state.rawPosition.y = YPosition;
}

}  // namespace game
