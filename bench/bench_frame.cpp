// The cost of a whole drawn frame and of starting up.
//
// frame_cpu_vs_budget: wall time of one engine frame (simulation, particles, visibility, render
// commands built and every GL call made, then glFinish) of a scene with 200 meshes, 4 particle
// systems, 8 line renderers and a full interface canvas, drawn off-screen at 1080 x 1920,
// against the 16.7 ms budget. The measured figure runs with GALLIUM_NOOP=1: Mesa takes every
// GL call and drops the draws, so what is timed is our CPU work and the driver's API overhead,
// not software rasterisation. The same frame on llvmpipe (software drawing on this CPU) is the
// second figure, measured in a child process (the driver is chosen when it first loads).
// The canvas is the interface module's: panels, buttons, fills and texts of a busy game screen,
// laid out and drawn by it every frame.
//
// startup_ms: in-process, from the start of main to the first frame drawn and resolved, of the
// program's own run (app::RunGame, headless, with a capture at t = 0 so the frame is drawn),
// in a child whose driver drops its draws (on a device the GPU does the drawing); the same on
// the software renderer is startup_llvmpipe_ms. Process exec and dynamic loading come before
// main and are not in it; the time of a whole `liftload --version` run is printed for scale.
#include <benchmark/benchmark.h>
#include <GLES3/gl3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "engine/core/Core.h"
#include "engine/scene/RenderModule.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/SceneComponents.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiModule.h"

using namespace engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
const Clock::time_point g_mainStart = Clock::now();

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Spinner : Behaviour {
    float speed = 45.f;
    void OnFrame() override { transform().Rotate({0.f, speed * Time::deltaTime(), 0.f}); }
};

// ---------------------------------------------------------------- the interface canvas

// A busy game screen built from the interface module's elements: a top bar with counters, a
// progress bar and a radial fill that change every frame, and a popup over a darkening panel
// with a title, a paragraph, a grid of twelve skin tiles, two big buttons, three toggles and a
// slider.
struct HudFills : Behaviour {
    std::vector<Ref<Image>> fills;
    void OnFrame() override {
        const float t = std::fmod(Time::time() * 0.25f, 1.f);
        for (auto& f : fills)
            if (f) f->fillAmount = t;
    }
};

void BuildHud() {
    using ui::CreateImage;
    using ui::CreateText;
    Canvas& canvas = ui::CreateCanvas("Hud");
    Transform& root = canvas.transform();
    auto rounded = [](float r, float edge = 0.f) { return ui::RoundedSprite(r, edge); };
    const auto icon = Sprite::Create(Textures::SoftCircle(64), {});
    HudFills& fills = canvas.gameObject().Add<HudFills>();
    auto outlined = [](Text& t) -> Text& {
        t.outlineWidth = 4.f;
        t.outlineColor = Color::Hex(0x2a3350);
        return t;
    };

    Image& bar = CreateImage(root, "TopBar", RectDef::At({0.5f, 1.f}, {0, -80}, {1040, 120}), Color::Hex(0x3b4a7a, 0.85f),
                             rounded(30, 10));
    outlined(CreateText(bar.transform(), "Level", RectDef::Stretch(10), "LEVEL 12", 60));
    for (int i = 0; i < 3; ++i) {
        Image& counter = CreateImage(root, "Counter", RectDef::At({0.5f, 1.f}, {-350.f + i * 350.f, -220}, {260, 80}),
                                     Color::Hex(0x1f2a48, 0.7f), rounded(40));
        CreateImage(counter.transform(), "Icon", RectDef::At({0.f, 0.5f}, {40, 0}, {70, 70}),
                    Color::Hex(i == 1 ? 0xc77dff : 0xffd23f), icon);
        outlined(CreateText(counter.transform(), "Value", RectDef::At({0.5f, 0.5f}, {25, 0}, {170, 70}),
                            i == 0 ? "1 250" : (i == 1 ? "37" : "x2"), 48));
    }
    Image& track = CreateImage(root, "Progress", RectDef::At({0.5f, 1.f}, {0, -360}, {800, 56}), Color::Hex(0x1f2a48),
                               rounded(28));
    Image& progress = CreateImage(track.transform(), "Fill", RectDef::Stretch(5), Color::Hex(0x5fd35f), rounded(23));
    progress.type = ImageType::Filled;
    progress.fillMethod = FillMethod::Horizontal;
    Image& radial = CreateImage(root, "Timer", RectDef::At({1.f, 1.f}, {-140, -500}, {140, 140}), Color::Hex(0xff8c42));
    radial.type = ImageType::Filled;
    radial.fillMethod = FillMethod::Radial360;
    fills.fills = {Ref<Image>(progress), Ref<Image>(radial)};

    CreateImage(root, "Dim", RectDef::Stretch(), Color(0.f, 0.f, 0.f, 0.45f));
    Image& popup = CreateImage(root, "Popup", RectDef::Centered({900, 1220}, {0, -60}), Color::Hex(0xfdf6e3),
                               ui::RoundedSprite(60, 18, Color(0.f, 0.f, 0.f, 0.3f)));
    Transform& p = popup.transform();
    Image& title = CreateImage(p, "Title", RectDef::At({0.5f, 1.f}, {0, -80}, {700, 130}), Color::Hex(0xff6b6b),
                               rounded(50, 14));
    outlined(CreateText(title.transform(), "Text", RectDef::Stretch(10), "NEW ROCKET!", 64));
    CreateText(p, "Body", RectDef::At({0.5f, 1.f}, {0, -250}, {780, 170}),
               "Strap every passenger in before the launch, then keep tapping in the green to fly higher.", 40,
               Color::Hex(0x2a3350));
    for (int i = 0; i < 12; ++i) {
        Image& tile = CreateImage(p, "Tile", RectDef::At({0.5f, 1.f}, {-300.f + (i % 4) * 200.f, -440.f - (i / 4) * 190.f}, {170, 170}),
                                  Color::Hex(i == 3 ? 0xffd23f : 0xe4dccb), rounded(24, 8));
        CreateImage(tile.transform(), "Skin", RectDef::Centered({100, 100}, {0, 10}), Color::Hex(0x4aa8ff + i * 0x0a0a00), icon);
        CreateText(tile.transform(), "Price", RectDef::At({0.5f, 0.f}, {0, 25}, {160, 40}), i < 6 ? "OWNED" : "500", 36,
                   Color::Hex(0x2a3350));
    }
    ui::CreateButton(p, "Get", RectDef::At({0.5f, 0.f}, {0, 235}, {620, 130}), Color::Hex(0x5fd35f), "GET IT");
    ui::CreateButton(p, "NoThanks", RectDef::At({0.5f, 0.f}, {0, 85}, {620, 130}), Color::Hex(0x4aa8ff), "NO, THANKS");
    for (int i = 0; i < 3; ++i) {
        Image& toggle = CreateImage(root, "Toggle", RectDef::At({0.5f, 0.f}, {-340.f + i * 340.f, 180}, {150, 70}),
                                    Color::Hex(i == 1 ? 0x9aa3b5 : 0x5fd35f), rounded(35));
        CreateImage(toggle.transform(), "Knob", RectDef::Centered({60, 60}, {i == 1 ? -38.f : 38.f, 0}), Color::White(),
                    rounded(30));
    }
    Image& slider = CreateImage(root, "Slider", RectDef::At({0.5f, 0.f}, {0, 80}, {700, 20}), Color::Hex(0x1f2a48), rounded(10));
    CreateImage(slider.transform(), "Handle", RectDef::Centered({56, 56}, {-100, 0}), Color::White(), rounded(28, 6));
}

// ---------------------------------------------------------------- the scene

struct BenchScene {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Engine> engine;
    RenderModule* render = nullptr;

    BenchScene() {
        PlatformConfig config;
        config.width = 1080;
        config.height = 1920;
        platform = CreateHeadlessPlatform(config);
        engine = std::make_unique<Engine>(EngineOptions{});
        RenderModuleDef def;
        def.drawEveryFrameOffscreen = true;
        render = &engine->AddModule<RenderModule>(*platform, def);
        engine->AddModule<UiModule>();
        Build();
        BuildHud();
        engine->RunFrames(90);  // first uploads, glyphs, particle counts settled
        if (!render->GetRenderer()) {
            std::fprintf(stderr, "bench_frame: no GL ES context; nothing to measure\n");
            std::exit(1);
        }
    }

    void Build() {
        GameObject& cam = engine->CreateObject("Main Camera");
        cam.tag = "MainCamera";
        cam.transform().SetPosition({0, 20, -20});
        cam.transform().SetEulerAngles({42, 0, 0});
        cam.Add<Camera>().fieldOfView = 50.f;
        engine->CreateObject("Sun").Add<Light>().transform().SetEulerAngles({50, -30, 0});
        RenderSettings& rs = RenderSettings::Current();
        rs.skybox = std::make_shared<Material>(ShaderKind::Sky);
        rs.skybox->SetColor("_TopColor", Color::Hex(0x3f7fe0));
        rs.skybox->SetColor("_HorizonColor", Color::Hex(0xbfe3ff));
        rs.fog = true;

        const std::shared_ptr<Mesh> meshes[] = {
            std::make_shared<Mesh>(Meshes::Box()), std::make_shared<Mesh>(Meshes::Sphere()),
            std::make_shared<Mesh>(Meshes::Capsule()), std::make_shared<Mesh>(Meshes::Cylinder()),
            std::make_shared<Mesh>(Meshes::Cone())};
        std::vector<std::shared_ptr<Material>> materials;
        for (unsigned c : {0xff6b6bu, 0x5fd35fu, 0x4aa8ffu, 0xffd23fu, 0xc77dffu, 0xff8c42u, 0x2ec4b6u, 0xf4f1deu}) {
            auto m = std::make_shared<Material>();
            m->SetMainColor(Color::Hex(c));
            materials.push_back(m);
        }
        GameObject& ground = engine->CreateObject("Ground");
        ground.Add<MeshFilter>().SetMesh(Meshes::Plane(80, 80, 4));
        ground.Add<MeshRenderer>().SetSharedMaterial(materials.back());
        for (int i = 0; i < 199; ++i) {
            GameObject& go = engine->CreateObject("Prop");
            // A field of props in front of the camera, ten across and twenty deep.
            go.transform().SetPosition({float(i % 10) * 1.3f - 5.85f, 0.6f + float(i % 3) * 0.5f, float(i / 10) * 1.4f - 8.f});
            go.Add<MeshFilter>().SetSharedMesh(meshes[i % 5]);
            MeshRenderer& r = go.Add<MeshRenderer>();
            r.SetSharedMaterial(materials[i % 7]);
            if (i % 5 == 0) r.material().SetMainColor(Color::Hex(0x9b5de5 + i));  // own copies
            if (i % 3 == 0) go.Add<Spinner>().speed = 20.f + i;
        }
        for (int i = 0; i < 4; ++i) {
            GameObject& go = engine->CreateObject("Fx");
            go.transform().SetPosition({i * 3.f - 4.5f, 1.f, 4.f});
            go.transform().SetEulerAngles({-90, 0, 0});
            ParticleSystem& ps = go.Add<ParticleSystem>();
            ps.rateOverTime = 40.f;
            ps.startLifetime = MinMax(1.f, 2.f);
            ps.startSpeed = MinMax(2.f, 4.f);
            ps.startSize = MinMax(0.3f, 0.6f);
            ps.gravityModifier = 0.3f;
            ps.colorOverLifetimeEnabled = true;
            ps.simulationSpace = i % 2 ? SimulationSpace::World : SimulationSpace::Local;
        }
        auto dots = std::make_shared<Material>(ShaderKind::Unlit, BlendMode::Alpha);
        dots->texture = Textures::Dot();
        dots->textureScale = {3.f, 1.f};
        for (int i = 0; i < 8; ++i) {
            LineRenderer& line = engine->CreateObject("Line").Add<LineRenderer>();
            std::vector<Vector3> points;
            for (int k = 0; k < 32; ++k) points.push_back({k * 0.4f - 6.2f, 4.f + std::sin(k * 0.4f + i), i * 1.5f - 4.f});
            line.SetPositions(points);
            line.startWidth = line.endWidth = 0.2f;
            if (i % 2) {
                line.SetSharedMaterial(dots);
                line.textureMode = LineTextureMode::Tile;
            }
        }
    }

    // Median wall time of one frame, GL work finished.
    double FrameMs(int rounds, int framesPerRound) {
        std::vector<double> samples;
        for (int round = 0; round < rounds; ++round) {
            const auto t0 = Clock::now();
            for (int i = 0; i < framesPerRound; ++i) {
                engine->Frame();
                glFinish();
            }
            samples.push_back(Ms(Clock::now() - t0) / framesPerRound);
        }
        return Median(samples);
    }
};

BenchScene* g_scene = nullptr;

void BM_DrawnFrame(benchmark::State& state) {
    for (auto _ : state) {
        g_scene->engine->Frame();
        glFinish();
    }
    const RenderStats& s = g_scene->render->GetRenderer()->Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["meshes_drawn"] = s.meshesDrawn;
}
BENCHMARK(BM_DrawnFrame)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- start-up

double StartupMs(const char* self) {
    const fs::path data = fs::temp_directory_path() / ("liftload-bench-startup-" + std::to_string(::getpid()));
    app::Options o;
    o.headless = true;
    o.frames = 5;
    o.dataDir = data.string();
    double firstFrameMs = -1;
    app::RunHooks hooks;
    hooks.started = [&](Engine& engine) {
        CaptureRequest c;
        c.onCaptured = [&](const RenderTarget&) {
            firstFrameMs = Ms(Clock::now() - g_mainStart);
            engine.RequestQuit();
        };
        RenderModule::Current()->RequestCapture(std::move(c));
    };
    app::RunGame(o, self, hooks);
    fs::remove_all(data);
    return firstFrameMs;
}

double WholeRunMs(const std::string& command) {
    std::vector<double> samples;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0) return -1;
        samples.push_back(Ms(Clock::now() - t0));
    }
    return Median(samples);
}

// Runs this program again on the real driver and reads back `<name> <value>` lines.
// A start-up with the driver dropping its draws, as a device's GPU takes the drawing off the CPU.
double NoopStartupMs(const char* self) {
    const std::string cmd = std::string("env GALLIUM_NOOP=1 '") + self + "' --child-startup";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double ms = -1;
    std::array<char, 256> line{};
    while (std::fgets(line.data(), line.size(), p)) std::sscanf(line.data(), "child_startup_ms %lf", &ms);
    return pclose(p) == 0 ? ms : -1;
}

bool RunChild(const char* self, double& startupMs, double& frameMs) {
    const std::string cmd = std::string("env -u GALLIUM_NOOP '") + self + "' --child";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::array<char, 256> line{};
    while (std::fgets(line.data(), line.size(), p)) {
        std::sscanf(line.data(), "child_startup_ms %lf", &startupMs);
        std::sscanf(line.data(), "child_frame_ms %lf", &frameMs);
    }
    return pclose(p) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Log::SetStderrLevel(LogLevel::Error);
    if (argc > 2 && std::string(argv[1]) == "--snapshot") {
        // What the measured frame draws, to look at: bench_frame --snapshot frame.png
        BenchScene scene;
        scene.render->RequestCapture({0.0, argv[2], nullptr});
        scene.engine->Frame();
        return scene.render->CaptureResults().empty() || !scene.render->CaptureResults()[0].ok;
    }
    if (argc > 1 && std::string(argv[1]) == "--child-startup") {
        std::printf("child_startup_ms %.1f\n", StartupMs(argv[0]));
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--child") {
        // The real driver, freshly loaded: start-up first, then the drawn frame on llvmpipe.
        std::printf("child_startup_ms %.1f\n", StartupMs(argv[0]));
        BenchScene scene;
        std::printf("child_frame_ms %.3f\n", scene.FrameMs(5, 6));
        return 0;
    }
    // Before any context exists: Mesa reads this when the driver loads.
    setenv("GALLIUM_NOOP", "1", 1);
    BenchScene scene;
    g_scene = &scene;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double noopMs = scene.FrameMs(31, 20);
    const RenderStats stats = scene.render->GetRenderer()->Stats();

    double llvmpipeStartupMs = -1, llvmpipeMs = -1;
    if (!RunChild(argv[0], llvmpipeStartupMs, llvmpipeMs)) std::fprintf(stderr, "bench_frame: the llvmpipe child failed\n");
    const double startupMs = NoopStartupMs(argv[0]);
    // The program sits in the build folder, one above the benchmarks.
    const fs::path program = fs::absolute(argv[0]).parent_path().parent_path() / "liftload";
    const double versionMs = WholeRunMs("'" + program.string() + "' --version >/dev/null");

    std::printf("# frame: %.3f ms with GL calls made and draws dropped (%d draw calls, %d meshes drawn, %d culled)\n",
                noopMs, stats.drawCalls, stats.meshesDrawn, stats.meshesCulled);
    std::printf("# frame on llvmpipe (software drawing at 1080 x 1920, 4x MSAA): %.3f ms\n", llvmpipeMs);
    std::printf("# start-up: main to first frame drawn %.1f ms (draws dropped), %.1f ms drawn by llvmpipe; a whole "
                "`liftload --version` run %.1f ms\n",
                startupMs, llvmpipeStartupMs, versionMs);
    std::printf("figure frame_cpu_vs_budget %.4f\n", noopMs / kBudgetMs);
    std::printf("figure frame_cpu_llvmpipe_vs_budget %.3f\n", llvmpipeMs / kBudgetMs);
    std::printf("figure startup_ms %.1f\n", startupMs);
    std::printf("figure startup_llvmpipe_ms %.1f\n", llvmpipeStartupMs);
    return 0;
}
