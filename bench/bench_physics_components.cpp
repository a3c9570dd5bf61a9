// The physics components' cost on top of the physics server, side by side in one run.
//
// The reference scene, built from the game's templates and components: the rocket body, four
// passengers (one per placement point), four chains of 40 spring-jointed points whose behaviours
// each cast one ray per physics step, and a ground. It runs 2000 physics steps twice over the
// same start: once through whole engine frames (OnPhysicsStep, the sync of transforms and bodies,
// the server step, the pose write-back, contact callbacks), once by stepping the server under the
// same bodies directly with the same rays. Both runs simulate exactly the same thing (the layer
// feeds nothing back into the physics), which the program checks.
//
// Prints `figure physics_components_vs_server <ratio>` (frames / server alone),
// `figure physics_components_step_us <microseconds per frame>`, and
// `figure physics_components_allocations_per_step <count>` (everything the engine frame allocates,
// counted with a replacement operator new; Bullet allocates through its own allocator).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "content/PhysicsTemplates.h"
#include "engine/core/Core.h"
#include "engine/physics/components/PhysicsComponents.h"

#include "bench/AllocationCounter.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSteps = 2000;
constexpr float kDt = 0.02f;
constexpr int kChains = 4;
constexpr int kLinks = 40;
constexpr int kCargoLayer = 1;  // passengers and the rocket: what the chain points look for
constexpr int kChainLayer = 2;
constexpr float kRayLength = 3.f;

long g_hits = 0;

// A belt point's look for cargo: one ray forward per physics step.
struct RayPoint : Behaviour {
    void OnPhysicsStep() override {
        if (Physics::Raycast(transform().position(), Vec::Forward(), kRayLength, 1u << kCargoLayer)) ++g_hits;
    }
};

void SetLayerDeep(GameObject& go, int layer) {
    go.SetLayer(layer);
    for (Transform* c : go.transform().children()) SetLayerDeep(c->gameObject(), layer);
}

struct Scene {
    std::unique_ptr<Engine> engine;
    std::vector<Rigidbody*> points;
    std::vector<Rigidbody*> pelvises;
};

Scene Build() {
    Scene s;
    s.engine = std::make_unique<Engine>();
    Engine& e = *s.engine;
    Application::SetTargetFrameRate(50);  // one physics step a frame
    Time::SetFixedDeltaTime(kDt);
    content::RegisterPhysicsTemplates(e);
    Physics::IgnoreLayerCollision(kChainLayer, kCargoLayer);

    GameObject& ground = e.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.Add<BoxCollider>().SetSize({40, 1, 40});

    GameObject* rocket = e.Instantiate(content::kRocketBodyTemplate);
    SetLayerDeep(*rocket, kCargoLayer);
    for (const char* path : content::kRocketPointPaths) {
        Transform* point = rocket->transform().Find(path);
        GameObject* passenger = e.Instantiate(content::kHumanoidRagdollTemplate);
        SetLayerDeep(*passenger, kCargoLayer);
        passenger->transform().SetPosition(point->position() + Vector3(0, 0.05f, 0));
        passenger->transform().SetRotation(Quat::Euler(0, 180, 0));
        s.pelvises.push_back(passenger->Get<Rigidbody>());
        for (Rigidbody* bone : passenger->GetAllInChildren<Rigidbody>()) bone->SetAngularVelocity({1, 0, 2});
    }

    for (int c = 0; c < kChains; ++c) {
        Rigidbody* previous = nullptr;
        for (int i = 0; i < kLinks; ++i) {
            GameObject& link = e.CreateObject("Link");
            link.SetLayer(kChainLayer);
            link.transform().SetPosition({-1.5f + float(c), 4.5f - 0.075f * float(i + 1), -2.4f});
            link.Add<SphereCollider>().SetRadius(0.015f);
            Rigidbody& rb = link.Add<Rigidbody>();
            rb.SetMass(0.05f);
            rb.SetDrag(0.5f);
            SpringJoint& joint = link.Add<SpringJoint>();
            joint.SetConnectedBody(previous);
            joint.SetAutoConfigureConnectedAnchor(false);
            joint.SetConnectedAnchor(previous ? Vector3(0.f) : Vector3(-1.5f + float(c), 4.5f, -2.4f));
            joint.SetSpring(1000.f);
            joint.SetDamper(0.1f);
            joint.SetMaxDistance(0.05f);
            link.Add<RayPoint>();
            s.points.push_back(&rb);
            previous = &rb;
        }
    }
    // Everything in the world and every behaviour past its first frame, before timing starts.
    e.Frame();
    return s;
}

struct RunResult {
    double seconds;
    long allocations;
    long hits;
    std::vector<Vector3> pelvises;
};

RunResult RunFrames() {
    Scene s = Build();
    g_hits = 0;
    g_allocations = 0;
    g_counting = true;
    const auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) s.engine->Frame();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    g_counting = false;
    RunResult r{seconds, g_allocations.load(), g_hits, {}};
    for (Rigidbody* p : s.pelvises) r.pelvises.push_back(p->position());
    return r;
}

RunResult RunServer() {
    Scene s = Build();
    PhysicsWorld& world = Physics::world();
    std::vector<BodyId> points;
    for (Rigidbody* p : s.points) points.push_back(p->bodyId());
    g_hits = 0;
    const QueryFilter filter{1u << kCargoLayer, false};
    const auto t0 = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        for (BodyId p : points) {
            RayHit hit;
            if (world.RayCast(world.GetPosition(p), Vec::Forward(), kRayLength, hit, filter)) ++g_hits;
        }
        world.Step(kDt);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    RunResult r{seconds, 0, g_hits, {}};
    for (Rigidbody* p : s.pelvises) r.pelvises.push_back(world.GetPosition(p->bodyId()));
    return r;
}

void BM_EngineFrame(benchmark::State& state) {
    Scene s = Build();
    int steps = 0;
    for (auto _ : state) {
        s.engine->Frame();
        if (++steps == kSteps) {
            state.PauseTiming();
            s = Scene{};
            s = Build();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_EngineFrame);

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrLevel(LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Alternate the two so both see the same machine state; keep each one's best run.
    double frames = 1e30, server = 1e30;
    long allocations = 0;
    bool same = true;
    long frameHits = 0, serverHits = 0;
    for (int round = 0; round < 3; ++round) {
        const RunResult a = RunFrames();
        frames = std::min(frames, a.seconds);
        allocations = std::max(allocations, a.allocations);
        frameHits = a.hits;
        const RunResult b = RunServer();
        server = std::min(server, b.seconds);
        serverHits = b.hits;
        same = same && a.pelvises == b.pelvises && a.hits == b.hits;
    }
    std::printf("engine frame %.1f us, server alone %.1f us; rays meeting cargo per step %.1f and %.1f; "
                "the same simulation: %s; allocations per frame %.3f\n",
                frames / kSteps * 1e6, server / kSteps * 1e6, double(frameHits) / kSteps,
                double(serverHits) / kSteps, same ? "yes" : "NO", double(allocations) / kSteps);
    std::printf("figure physics_components_vs_server %.3f\n", frames / server);
    std::printf("figure physics_components_step_us %.1f\n", frames / kSteps * 1e6);
    std::printf("figure physics_components_allocations_per_step %.3f\n", double(allocations) / kSteps);
    return same ? 0 : 1;
}
