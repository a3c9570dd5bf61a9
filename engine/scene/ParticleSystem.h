#pragma once
// ParticleSystem: CPU particles, simulated once a frame after OnLateFrame with the frame's
// delta time and drawn as camera-facing quads. Settings come as plain fields with the usual
// defaults (a cone of particles along the object's +z, 10 a second, living 5 s).
//
// Playing: Play() starts emitting (by rate over time and bursts) for `duration` seconds,
// again and again when looping. Stop() stops emitting at once (isPlaying turns false) while
// live particles finish their lives, unless asked to clear them. Emit(n) adds particles now,
// playing or not. A non-looping system stops playing on its own once its duration is over.
// Play, Stop and Clear act on the systems of child objects too unless told otherwise.
//
// Randomness comes from the system's own generator, seeded from the engine's shared one when
// the system is created (or from randomSeed), so a seed gives the same particles every run
// and particles never disturb the game's own random sequence beyond that one draw.
//
// Live particles are readable and writable: particles() is a span over them (edit in place),
// SetParticles replaces them; a particle whose remainingLifetime is <= 0 dies at the next step.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderComponent.h"

namespace engine {

// A value picked uniformly between min and max (equal: a constant).
struct MinMax {
    float min = 0.f, max = 0.f;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a plain number
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    float Pick(RandomGenerator& r) const { return min == max ? min : r.Range(min, max); }
};

// A colour picked between two colours (equal: a constant).
struct MinMaxColor {
    Color min = Color::White(), max = Color::White();
    constexpr MinMaxColor() = default;
    constexpr MinMaxColor(Color c) : min(c), max(c) {}  // NOLINT
    constexpr MinMaxColor(Color a, Color b) : min(a), max(b) {}
    Color Pick(RandomGenerator& r) const { return min == max ? min : Color::LerpUnclamped(min, max, r.Range(0.f, 1.f)); }
};

enum class SimulationSpace {
    Local,  // particles move with the object
    World,  // particles stay where they were emitted
};

enum class EmitShape {
    Point,       // from the object's position, in random directions
    Sphere,      // from inside a sphere of shapeRadius, outwards
    Hemisphere,  // the +z half of the sphere
    Cone,        // from a disc of shapeRadius, along +z opened by shapeAngle degrees
};

enum class StopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0.f;  // seconds into each cycle
    int count = 10;
};

struct Particle {
    Vector3 position{0.f};  // in the simulation space
    Vector3 velocity{0.f};
    float rotation = 0.f;         // degrees about the view axis
    float angularVelocity = 0.f;  // degrees a second
    float startSize = 1.f;
    Color startColor = Color::White();
    float startLifetime = 1.f;
    float remainingLifetime = 1.f;
    uint32_t randomSeed = 0;
    // 0 when born, 1 when it dies.
    float NormalizedAge() const {
        return startLifetime > 0.f ? Mathf::Clamp01(1.f - remainingLifetime / startLifetime) : 1.f;
    }
};

class ParticleSystem : public RenderComponent {
public:

    // ---- main ----
    float duration = 5.f;
    bool looping = true;
    bool playOnAwake = true;   // plays when it becomes active and enabled
    float startDelay = 0.f;
    MinMax startLifetime{5.f};
    MinMax startSpeed{5.f};
    MinMax startSize{1.f};
    MinMax startRotation{0.f};
    MinMax startAngularVelocity{0.f};
    MinMaxColor startColor{Color::White()};
    float gravityModifier = 0.f;  // times 9.81 downwards, in world space
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    bool useAutoRandomSeed = true;
    uint32_t randomSeed = 0;

    // ---- emission ----
    float rateOverTime = 10.f;  // particles a second while emitting
    std::vector<ParticleBurst> bursts;

    // ---- shape ----
    EmitShape shape = EmitShape::Cone;
    float shapeAngle = 25.f;
    float shapeRadius = 1.f;

    // ---- over lifetime (off by default) ----
    bool sizeOverLifetimeEnabled = false;
    AnimationCurve sizeOverLifetime = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);  // times startSize, by age 0-1
    bool colorOverLifetimeEnabled = false;
    Color colorOverLifetimeStart = Color::White();  // times startColor, blended by age
    Color colorOverLifetimeEnd = Color(1.f, 1.f, 1.f, 0.f);
    float drag = 0.f;  // fraction of the speed lost per second

    // ---- control ----
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // Advances the system by `dt` seconds (the frame does this for live systems).
    void Simulate(float dt);

    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _emitting; }
    bool isPaused() const { return _paused; }
    // Playing, or has live particles.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    float time() const { return _time; }  // seconds into the current cycle

    std::span<Particle> particles() { return _particles; }
    std::span<const Particle> particles() const { return _particles; }
    // Copies up to out.size() live particles; returns how many.
    int GetParticles(std::span<Particle> out) const;
    // Replaces the live particles (at most maxParticles).
    void SetParticles(std::span<const Particle> particles);

    // What a particle looks like now, with the over-lifetime settings applied.
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;

    bool WorldBounds(Bounds& out) const override;
    void Draw(Renderer& renderer) override;
    // Whether it plays and where its live particles are, how big, how old and what colour.
    void DigestState(StateDigest& d) const override;

    // Steps every live system of the current engine (the render module's late-frame work).
    static void SimulateAll(float dt);

protected:
    void OnCreate() override;
    void OnRendererEnable() override;
    void OnRendererDisable() override;
    Material DefaultMaterial() const override;

private:
    void EnsureSeeded();
    void EmitOne(const Matrix4& toWorld, const Quaternion& rotation);
    void AdvanceEmission(float dt);
    void StepParticles(float dt);
    void ForEachSystem(bool withChildren, void (ParticleSystem::*fn)());
    void PlaySelf();
    void StopSelf();
    void StopAndClearSelf();
    void PauseSelf();
    void ClearSelf();

    std::vector<Particle> _particles;
    std::vector<ParticleVertex> _vertices;  // drawing buffer, reused every frame
    RandomGenerator _random;
    bool _seeded = false;
    bool _playing = false;
    bool _emitting = false;
    bool _paused = false;
    float _time = 0.f;          // into the current cycle, after the start delay
    float _delayLeft = 0.f;
    float _emitCarry = 0.f;     // fraction of a particle owed by the rate
    detail::ListSlot _slot;
};

}  // namespace engine
