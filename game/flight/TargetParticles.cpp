/*
 * Each frame copies the effect's particles into the shared buffer, moves those past their delay
 * and writes the whole set back.
 */
#include "game/flight/TargetParticles.h"

namespace game {

std::array<Particle, TargetParticles::kMaxParticles> TargetParticles::Particles{};

void TargetParticles::OnFirstFrame() {
    if (!_effect) SetEnabled(false);
}

void TargetParticles::OnFrame() {
    if (!_effect || !_effect->isPlaying() || !_target) return;
    ParticleSystem& effect = *_effect;
    _count = effect.GetParticles(Particles);
    const bool local = effect.simulationSpace == SimulationSpace::Local;
    const Transform& space = effect.transform();
    const Vector3 target = _target->position();
    for (int i = 0; i < _count; ++i) {
        Particle& p = Particles[static_cast<size_t>(i)];
        const float age = p.startLifetime - p.remainingLifetime;
        if (age <= _delay) continue;
        const Vector3 world = local ? space.TransformPoint(p.position) : p.position;
        // Falls from 1 to 0: with a lifetime of 1.1, a delay of 0.1 and 0.5 left, k is 0.5 and
        // this frame halves the remaining gap. The divisor stays positive because the age already
        // exceeds _delay.
        const float k = p.remainingLifetime / (p.startLifetime - _delay);
        const Vector3 moved = target - (target - world) * k;
        p.position = local ? space.InverseTransformPoint(moved) : moved;
    }
    effect.SetParticles(std::span<const Particle>(Particles.data(), static_cast<size_t>(_count)));
}

}  // namespace game
