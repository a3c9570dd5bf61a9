#pragma once
// What the physics did in each level, for `--physics-stats`: at every verdict one line
//     physics <LEVELNUM> joint_gap_max <m> cargo_moved_max <m>
// where LEVELNUM is the player's level number as the bot prints it (read when the level starts),
// joint_gap_max the widest any fixed or character joint came apart (the distance between its two
// anchors in the world) over every physics step from the level's start to its verdict, and
// cargo_moved_max the farthest any bone of any shipment on board strayed in the rocket's frame
// from where it was at LAUNCH, over every physics step from LAUNCH to the verdict. The second
// after each penalty (a tap on a zone that does more than add fuel and progress) or jolt is left
// out, and once it has passed the cargo's poses are taken afresh: a penalty is meant to move the
// cargo, and what counts is that it stays where the penalty left it. Spring joints are left out
// of the gaps: stretching is what they are for.
//
// It watches the game as the bot does and acts on nothing, so a run with it is the same run as
// one without; it works whoever plays (the bot, a script, a person).
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/minigame/FuelMinigame.h"

namespace tools {

// The widest gap now between the two world anchors of any fixed or character joint of `world`
// (0 without one). `scratch` holds the joint list between calls.
float WidestJointGap(const engine::PhysicsWorld& world, std::vector<engine::JointId>& scratch);

// How far the cargo strays from where it was left. Positions are fed per bone and step, each
// under a key that names the bone for the level.
class CargoDrift {
public:
    // Penalties and jolts leave this long out of the measure.
    static constexpr double kHoldSeconds = 1.0;

    void Reset();  // a new level: no poses, nothing measured
    // Before LAUNCH: where the bone is being left.
    void Rest(const void* bone, const engine::Vector3& position);
    // In flight: measured against where it was left, or taken as that when it has no pose yet
    // (or only one from before a penalty whose second is now over).
    void Measure(const void* bone, const engine::Vector3& position, double now);
    // A penalty or jolt at `now`.
    void Hold(double now);
    float Max() const { return _max; }

private:
    struct Pose {
        engine::Vector3 position{0.f};
        int epoch = 0;  // poses of an older epoch were taken before the latest hold
    };
    std::unordered_map<const void*, Pose> _poses;
    int _epoch = 0;
    double _holdUntil = -1.0;
    float _max = 0.f;
};

class PhysicsStatsModule : public engine::EngineModule {
public:
    // `out` receives each line without the newline (stdout when empty). Add it after the
    // physics module, so each of its steps sees the step's outcome.
    explicit PhysicsStatsModule(std::function<void(const std::string&)> out = {});

    void FixedStep(float dt) override;

private:
    void BeginLevel();
    void EndLevel();
    // A penalty tap on the dial or the start of a jolt since the last step.
    bool PenaltyOrJolt();
    void MeasureCargo(bool inFlight, double now);

    std::function<void(const std::string&)> _out;
    bool _inLevel = false;
    int _level = 0;
    float _jointGapMax = 0.f;
    CargoDrift _drift;
    std::vector<engine::JointId> _joints;
    engine::Ref<game::FuelMinigame> _minigame;
    bool _wasPaused = false, _wasShaking = false;
};

}  // namespace tools
