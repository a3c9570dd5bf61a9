#pragma once
// Draws the particles of an effect towards a target over their lives: each one flies freely
// for its first `_delay` seconds, then closes in and reaches the target as it dies (coins
// flying to the counter).
#include <array>

#include "engine/scene/ParticleSystem.h"
#include "game/common/Common.h"

namespace game {

class TargetParticles : public Behaviour {
public:
    static constexpr int kMaxParticles = 1000;
    // One work buffer for every such effect: they run one after another on the main thread.
    static std::array<Particle, kMaxParticles> Particles;

    Ref<ParticleSystem> _effect;  // set by the builder that adds it
    float _delay = 0.1f;
    Ref<Transform> _target;

    void SetTarget(Transform* target) { _target = target; }
    int Count() const { return _count; }

    // Without an effect there is nothing to draw: the behaviour switches itself off. Checked
    // before its first frame, once the builder has set its fields.
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    int _count = 0;
};

}  // namespace game
