/*
 * Turns a stream of fixed physics steps into one line of text per level. A step that finds the
 * level newly started resets the figures, each later step widens two running maxima, and the first
 * step that finds it over prints them. Within a step, new penalties and jolts are looked for
 * before the cargo is measured, because a hold must already stand when that step's positions
 * arrive.
 */
#include "tools/autoplay/PhysicsStats.h"

#include <algorithm>
#include <cstdio>

#include "engine/physics/components/PhysicsModule.h"
#include "game/cargo/Shipment.h"
#include "game/flight/Shake.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/GameState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "game/minigame/MinigameCommand.h"
#include "game/rocket/Rocket.h"

namespace tools {

using namespace engine;

float WidestJointGap(const PhysicsWorld& world, std::vector<JointId>& scratch) {
    float widest = 0.f;
    world.GetJoints(scratch);
    for (JointId joint : scratch) {
        if (world.GetJointType(joint) == JointType::Spring) continue;
        // Between two bodies the solver does not move (kinematic, static or the world) a joint
        // holds nothing: its anchors are wherever their owners put them.
        const BodyId body = world.GetJointBody(joint), connected = world.GetJointConnectedBody(joint);
        // The other end can be the world, which has no valid body, so validity is tested before
        // its type is asked for.
        const bool held = world.GetBodyType(body) == BodyType::Dynamic ||
                          (world.IsValid(connected) && world.GetBodyType(connected) == BodyType::Dynamic);
        if (!held) continue;
        Vector3 a{0.f}, b{0.f};
        world.GetJointWorldAnchors(joint, a, b);
        widest = std::max(widest, glm::length(a - b));
    }
    return widest;
}

// ---------------------------------------------------------------- CargoDrift

void CargoDrift::Reset() {
    _poses.clear();
    _epoch = 0;
    // Hold only ever raises this, so without the reset a hold late in one level would run on into
    // the next.
    _holdUntil = -1.0;
    _max = 0.f;
}

// Overwrites on every call, so the last step before flight supplies the reference pose.
void CargoDrift::Rest(const void* bone, const Vector3& position) { _poses[bone] = Pose{position, _epoch}; }

void CargoDrift::Measure(const void* bone, const Vector3& position, double now) {
    // The tolerance absorbs rounding: after a hold at 12.0 a step at 12.98 is skipped, while one
    // at 13.0 counts even if it falls a hair short.
    if (now + 1e-9 < _holdUntil) return;
    auto [it, fresh] = _poses.try_emplace(bone, Pose{position, _epoch});
    if (fresh) return;
    // The first step after a hold only takes the new reference. A bone thrown 0.30 m by a penalty
    // that then creeps to 0.32 m adds 0.02 to the measure, not 0.32.
    if (it->second.epoch != _epoch) {
        it->second = Pose{position, _epoch};
        return;
    }
    _max = std::max(_max, glm::length(position - it->second.position));
}

void CargoDrift::Hold(double now) {
    _holdUntil = std::max(_holdUntil, now + kHoldSeconds);
    // Makes every stored pose stale at once; Measure replaces each when its bone next comes by.
    ++_epoch;
}

// ---------------------------------------------------------------- the module

PhysicsStatsModule::PhysicsStatsModule(std::function<void(const std::string&)> out) : _out(std::move(out)) {
    if (!_out) _out = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
}

void PhysicsStatsModule::BeginLevel() {
    _inLevel = true;
    _level = static_cast<int>(game::GlobalParameters::DoubleLevelNumber());
    _jointGapMax = 0.f;
    _drift.Reset();
    // With both flags down, a shake already under way at the level's first step counts as a new
    // one.
    _wasPaused = _wasShaking = false;
}

void PhysicsStatsModule::EndLevel() {
    _inLevel = false;
    char line[128];
    std::snprintf(line, sizeof line, "physics %d joint_gap_max %.4f cargo_moved_max %.4f", _level, _jointGapMax,
                  _drift.Max());
    _out(line);
}

// Reports rising edges and stores the state it saw, so it must run exactly once per step: a second
// call would miss the event.
bool PhysicsStatsModule::PenaltyOrJolt() {
    bool penalty = false;
    // A tap stops the arrow over the zone it hit; every zone's command adds fuel and progress,
    // and all but the plain one then take a belt off, wobble the rocket or jolt the cargo.
    if (!_minigame) _minigame = FindObjectOfType<game::FuelMinigame>(true);
    const bool paused = _minigame && _minigame->IsActive() && _minigame->IsPaused();
    if (paused && !_wasPaused && _minigame->_ranges) {
        const game::RangeHandler& ranges = *_minigame->_ranges;
        const game::RangeElement* zone = ranges.ZoneAt(ranges.ArrowAngle());
        const game::MinigameCommandBase* command = zone ? zone->parameters.command.get() : nullptr;
        // No zone or no command under the arrow means no penalty.
        penalty = command && !dynamic_cast<const game::ClearCommand*>(command);
    }
    _wasPaused = paused;
    // Jolts from anywhere else (they all start a shake).
    const bool shaking = game::MainShaker::Instance && game::MainShaker::Instance->IsShaking();
    if (shaking && !_wasShaking) penalty = true;
    _wasShaking = shaking;
    return penalty;
}

void PhysicsStatsModule::MeasureCargo(bool inFlight, double now) {
    const game::ShipmentHandler* handler = game::ShipmentHandler::Instance;
    if (!handler) return;
    const game::RocketBase* rocket = game::LevelLogic::Instance ? game::LevelLogic::Instance->Rocket() : nullptr;
    // The rocket's frame without its scale: distances stay in metres.
    const Vector3 origin = rocket ? rocket->transform().position() : Vector3{0.f};
    // Without a rocket the identity rotation and zero origin leave positions in world space.
    const Quaternion toRocket = rocket ? glm::inverse(rocket->transform().rotation()) : Quaternion{1.f, 0.f, 0.f, 0.f};
    for (const Ref<game::ShipmentBase>& shipment : handler->Shipments) {
        if (!shipment || !shipment->Ragdoll()) continue;
        for (const Ref<game::Bone>& bone : shipment->Ragdoll()->Bones()) {
            const game::BonePhysics* physics = bone ? bone->Physics() : nullptr;
            const Rigidbody* body = physics ? physics->rigidbody() : nullptr;
            if (!body) continue;
            // Taking off the rocket's position and then its rotation cancels its own flight,
            // leaving just the movement relative to it.
            const Vector3 p = toRocket * (body->transform().position() - origin);
            if (inFlight)
                _drift.Measure(body, p, now);
            else
                _drift.Rest(body, p);
        }
    }
}

void PhysicsStatsModule::FixedStep(float) {
    game::GameLogic* logic = game::GameLogic::Instance;
    const bool started = logic && logic->_events && logic->Events().IsStarted;
    if (!started) {
        if (_inLevel) EndLevel();
        return;
    }
    if (!_inLevel) BeginLevel();
    Engine& engine = Engine::Current();
    if (PhysicsModule* physics = PhysicsModule::Find(engine))
        _jointGapMax = std::max(_jointGapMax, WidestJointGap(physics->world(), _joints));
    const double now = engine.clock().fixedTime;
    if (PenaltyOrJolt()) _drift.Hold(now);
    // In any other state the poses are rewritten, but the maximum reached so far stays.
    const bool inFlight = logic->_states && dynamic_cast<game::FlightState*>(logic->States().CurrentState());
    MeasureCargo(inFlight, now);
}

}  // namespace tools
