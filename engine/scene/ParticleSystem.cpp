/*
 * Emits, moves, ages and draws particles on the CPU. Simulate is the step: it first ages and moves
 * the particles already there, then AdvanceEmission walks the emission clock and calls EmitOne for
 * what the rate and the bursts owe, so a new particle first moves in the next step. Play, Stop,
 * Pause and Clear only change the flags, clock and particle list that Simulate works on. The picks
 * for a particle all come from the system's own generator, so their order in EmitOne decides what
 * a given seed produces.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/StateDigest.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kMinDuration = 1e-3f;  // a zero duration would loop forever inside one step

// Evenly spread over the sphere: equal slices of z cover equal areas, so z is drawn uniformly and
// the circle at that height has radius sqrt(1 - z * z). For z = 0.6 that radius is 0.8.
Vector3 OnUnitSphere(RandomGenerator& r) {
    const float z = r.Range(-1.f, 1.f);
    const float a = r.Range(0.f, 2.f * Mathf::PI);
    const float s = std::sqrt(std::max(0.f, 1.f - z * z));
    return {s * std::cos(a), s * std::sin(a), z};
}
}  // namespace

// ---------------------------------------------------------------- control

void ParticleSystem::ForEachSystem(bool withChildren, void (ParticleSystem::*fn)()) {
    if (!withChildren) {
        (this->*fn)();
        return;
    }
    // The list is complete before the first call and holds Refs, so a system that goes away during
    // the walk is skipped.
    std::vector<Ref<ParticleSystem>> systems{Ref<ParticleSystem>(this)};
    for (Transform* child : transform().children())
        for (ParticleSystem* p : child->gameObject().GetAllInChildren<ParticleSystem>()) systems.emplace_back(p);
    for (auto& ref : systems)
        if (ParticleSystem* p = ref.Get()) (p->*fn)();
}

void ParticleSystem::Play(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::PlaySelf); }
void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForEachSystem(withChildren, behavior == StopBehavior::StopEmittingAndClear ? &ParticleSystem::StopAndClearSelf
                                                                              : &ParticleSystem::StopSelf);
}
void ParticleSystem::Pause(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::PauseSelf); }
void ParticleSystem::Clear(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::ClearSelf); }

// A system paused while playing only resumes, with clock and particles untouched. One paused while
// stopped falls through and starts a fresh cycle, and one already playing ignores the call.
// Particles left from an earlier run stay alive.
void ParticleSystem::PlaySelf() {
    if (_paused) {
        _paused = false;
        if (_playing) return;
    }
    if (_playing) return;
    _playing = _emitting = true;
    _time = 0.f;
    _delayLeft = std::max(0.f, startDelay);
    _emitCarry = 0.f;
}

// Clearing _paused matters for the particles left over: Simulate does nothing while paused, so
// they would hang in place instead of finishing their lives.
void ParticleSystem::StopSelf() {
    _playing = _emitting = _paused = false;
}

void ParticleSystem::StopAndClearSelf() {
    StopSelf();
    ClearSelf();
}

void ParticleSystem::PauseSelf() { _paused = true; }

void ParticleSystem::ClearSelf() { _particles.clear(); }

void ParticleSystem::OnCreate() {
    // Every system (and every copy of one) draws its own seed once, when it is made.
    _seeded = false;
    EnsureSeeded();
}

void ParticleSystem::EnsureSeeded() {
    if (_seeded) return;
    _random.Seed(useAutoRandomSeed ? Engine::Current().random().NextU32() : randomSeed);
    _seeded = true;
}

void ParticleSystem::OnRendererEnable() {
    detail::ListAdd(detail::Lists().particleSystems, this, _slot);
    // Runs on every switch-on, not just the first; the stop in OnRendererDisable is what lets
    // PlaySelf start again instead of returning early.
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnRendererDisable() {
    detail::ListRemove(detail::Lists().particleSystems, this, _slot,
                       [](ParticleSystem* p) -> detail::ListSlot& { return p->_slot; });
    // A system switched off takes its particles with it, as one switched back on starts afresh.
    StopAndClearSelf();
}

// ---------------------------------------------------------------- emission

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    EnsureSeeded();
    const Matrix4& toWorld = transform().localToWorldMatrix();
    const Quaternion rotation = transform().rotation();
    for (int i = 0; i < count; ++i) EmitOne(toWorld, rotation);
}

void ParticleSystem::EmitOne(const Matrix4& toWorld, const Quaternion& rotation) {
    // At the cap a particle is dropped, not queued, and before any random pick, so the generator
    // does not advance for it. A burst of 50 with 980 alive and maxParticles 1000 adds 20.
    if (static_cast<int>(_particles.size()) >= maxParticles) return;
    Vector3 pos{0.f}, dir{0.f, 0.f, 1.f};
    switch (shape) {
    case EmitShape::Point: dir = OnUnitSphere(_random); break;
    case EmitShape::Sphere:
    case EmitShape::Hemisphere: {
        dir = OnUnitSphere(_random);
        if (shape == EmitShape::Hemisphere) dir.z = std::fabs(dir.z);
        // The cube root spreads the starts evenly through the volume: half the radius encloses an
        // eighth of it, and a draw of 0.125 lands exactly there. Without the root they would crowd
        // at the centre.
        pos = dir * (shapeRadius * std::cbrt(_random.Range(0.f, 1.f)));
        break;
    }
    case EmitShape::Cone: {
        // From a disc across +z; the further out a particle starts, the more it leans out, up to
        // the cone's angle at the rim.
        const float a = _random.Range(0.f, 2.f * Mathf::PI);
        // The square root does the same for the area of a disc: a draw of 0.25 lands at half the
        // radius. With shapeAngle 25 that particle leans out by 12.5 degrees.
        const float radial = std::sqrt(_random.Range(0.f, 1.f));
        const Vector3 out{std::cos(a), std::sin(a), 0.f};
        pos = out * (radial * shapeRadius);
        const float lean = Mathf::Clamp(shapeAngle, 0.f, 90.f) * Mathf::Deg2Rad * radial;
        dir = out * std::sin(lean) + Vector3{0.f, 0.f, std::cos(lean)};
        break;
    }
    }
    Particle p;
    const float speed = startSpeed.Pick(_random);
    if (simulationSpace == SimulationSpace::World) {
        // The position takes the object's full matrix but the velocity only its rotation, so
        // scaling the object spreads the starting points without changing the speed.
        p.position = Vector3(toWorld * Vector4(pos, 1.f));
        p.velocity = rotation * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.startLifetime = p.remainingLifetime = std::max(1e-4f, startLifetime.Pick(_random));
    p.startSize = startSize.Pick(_random);
    p.rotation = startRotation.Pick(_random);
    p.angularVelocity = startAngularVelocity.Pick(_random);
    p.startColor = startColor.Pick(_random);
    p.randomSeed = _random.NextU32();
    _particles.push_back(p);
}

// Covers the span from _time to _time + dt, cut at each cycle end. With a looping duration of 5,
// _time 4.9 and dt 0.3, the first pass emits for 4.9 to 5, the second for 0 to 0.2, and _time ends
// at 0.2. A dt longer than several cycles takes one pass for each.
void ParticleSystem::AdvanceEmission(float dt) {
    const float cycle = std::max(kMinDuration, duration);
    const Matrix4& toWorld = transform().localToWorldMatrix();
    const Quaternion rotation = transform().rotation();
    float from = _time, to = _time + dt;
    while (true) {
        const float end = std::min(to, cycle);
        // A step seldom owes a whole number of particles, so the remainder is carried. At 10 a
        // second and steps of 0.04 s the sum goes 0.4, 0.8, 1.2: the third step emits one and
        // keeps 0.2.
        _emitCarry += std::max(0.f, rateOverTime) * (end - from);
        const int byRate = static_cast<int>(_emitCarry);
        _emitCarry -= static_cast<float>(byRate);
        for (int i = 0; i < byRate; ++i) EmitOne(toWorld, rotation);
        // A burst fires in the step whose span [from, end) holds its time.
        for (const ParticleBurst& b : bursts)
            if (b.time >= from && b.time < end)
                for (int i = 0; i < b.count; ++i) EmitOne(toWorld, rotation);
        // Landing exactly on the cycle's end counts as finishing it. A looping system then wraps
        // to an empty span at 0, and a burst at time 0 waits for the next step.
        if (to < cycle) {
            _time = to;
            return;
        }
        if (!looping) {
            _time = cycle;
            // _playing stays true here; Simulate drops it once the last particle has died.
            _emitting = false;
            return;
        }
        to -= cycle;
        from = 0.f;
    }
}

// ---------------------------------------------------------------- simulation

void ParticleSystem::StepParticles(float dt) {
    Vector3 gravity{0.f, -kGravity * gravityModifier * dt, 0.f};
    if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.f)
        gravity = glm::inverse(transform().rotation()) * gravity;  // world down, seen from the object
    // The floor stops strong drag from turning the velocity round: drag 3 over a 0.5 s step would
    // give a factor of -0.5, and gives 0 instead.
    const float keep = drag > 0.f ? std::max(0.f, 1.f - drag * dt) : 1.f;
    // Stepped where they lie; a particle is only moved down over the dead before it (the
    // living keep their order).
    size_t w = 0;
    const size_t n = _particles.size();
    for (size_t i = 0; i < n; ++i) {
        Particle& p = _particles[i];
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.f) continue;
        p.velocity = (p.velocity + gravity) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        if (w != i) _particles[w] = p;
        ++w;
    }
    _particles.resize(w);
}

void ParticleSystem::Simulate(float dt) {
    if (_paused || dt <= 0.f) return;
    EnsureSeeded();
    // Particles written dead through particles() or SetParticles go before anything moves.
    if (!_particles.empty()) StepParticles(dt);
    if (_playing && _emitting) {
        if (_delayLeft > 0.f) {
            _delayLeft -= dt;
            // The step that uses up the delay passes on its remainder: with 0.01 s left, a step of
            // 0.03 s emits for 0.02 s.
            if (_delayLeft <= 0.f) AdvanceEmission(-_delayLeft);
            if (_delayLeft < 0.f) _delayLeft = 0.f;
        } else {
            AdvanceEmission(dt);
        }
    }
    // A finished non-looping system stops playing once its last particle is gone.
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

void ParticleSystem::SimulateAll(float dt) {
    auto& systems = detail::Lists().particleSystems;
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->Simulate(dt);
}

// ---------------------------------------------------------------- particles

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    const size_t n = std::min(out.size(), _particles.size());
    std::copy_n(_particles.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> particles) {
    // A negative maxParticles counts as zero, since cast straight to size_t it would become a huge
    // limit.
    const size_t n = std::min(particles.size(), static_cast<size_t>(std::max(0, maxParticles)));
    _particles.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    return sizeOverLifetimeEnabled ? p.startSize * sizeOverLifetime.Evaluate(p.NormalizedAge()) : p.startSize;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (!colorOverLifetimeEnabled) return p.startColor;
    const Color k = Color::LerpUnclamped(colorOverLifetimeStart, colorOverLifetimeEnd, p.NormalizedAge());
    return {p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a};
}

// ---------------------------------------------------------------- drawing

bool ParticleSystem::WorldBounds(Bounds& out) const {
    if (_particles.empty()) return false;
    Vector3 lo = _particles.front().position, hi = lo;
    float size = 0.f;
    for (const Particle& p : _particles) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        size = std::max(size, CurrentSize(p));
    }
    const Bounds b = Bounds::FromMinMax(lo - Vector3{size * 0.5f}, hi + Vector3{size * 0.5f});
    // The box is built in the space the positions are kept in, so only Local needs the object's
    // matrix to reach world space.
    out = simulationSpace == SimulationSpace::World ? b : b.Transformed(transform().localToWorldMatrix());
    return true;
}

void ParticleSystem::Draw(Renderer& renderer) {
    if (_particles.empty()) return;
    _vertices.resize(_particles.size());
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        _vertices[i] = {p.position, CurrentSize(p), CurrentColor(p), p.rotation};
    }
    ParticleDraw draw;
    draw.particles = _vertices;
    draw.transform = simulationSpace == SimulationSpace::Local ? &transform().localToWorldMatrix() : nullptr;
    draw.material = activeMaterial();
    renderer.DrawParticles(draw);
}

Material ParticleSystem::DefaultMaterial() const {
    static const std::shared_ptr<Texture> soft = Textures::SoftCircle();
    Material m(ShaderKind::Unlit, BlendMode::Additive);
    m.texture = soft;
    return m;
}

// Velocity and the emission carry are left out; a difference there shows up once it has changed a
// position or the particle count.
void ParticleSystem::DigestState(StateDigest& d) const {
    RenderComponent::DigestState(d);
    d.Flag(_playing);
    d.Flag(_emitting);
    d.Flag(_paused);
    d.Float(_time);
    d.Int(particleCount());
    for (const Particle& p : _particles) {
        d.Vec(p.position);
        d.Float(p.rotation);
        d.Float(p.startSize);
        d.Rgba(p.startColor);
        d.Float(p.remainingLifetime);
    }
}

}  // namespace engine
