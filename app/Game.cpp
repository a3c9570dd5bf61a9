#include "app/Game.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/PlatformModule.h"
#include "app/StartLevel.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/FramePacer.h"
#include "engine/audio/AudioModule.h"
#include "engine/platform/Device.h"
#include "engine/scene/RenderModule.h"
#include "engine/store/Prefs.h"
#include "engine/ui/UiModule.h"
#include "game/services/DevTools.h"
#include "tools/autoplay/AutoplayBot.h"
#include "tools/autoplay/PhysicsStats.h"

namespace app {

namespace fs = std::filesystem;
using namespace engine;

std::string ResolveAssetsDir(const std::string& requested, const std::string& programPath) {
    if (!requested.empty()) return requested;
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(programPath), ec);
    for (fs::path p : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"})
        if (fs::is_directory(p / "Configs", ec)) return p.string();
    return (fs::path(LIFTLOAD_SOURCE_DIR) / "assets").string();
}

namespace {
std::string PrefsDigest() {
    std::string out;
    for (const PrefsRow& row : Prefs::Rows()) {
        out += row.key;
        out += '\x1f';
        out += row.kind;
        out += '\x1f';
        out += row.value;
        out += '\x1e';
    }
    return out;
}
}  // namespace

int RunGame(const Options& o, const std::string& programPath, const RunHooks& hooks) {
    if (o.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("liftload %s\n", LIFTLOAD_VERSION);
        return 0;
    }

    // Bad input files and capture paths stop the run before anything starts, like bad options.
    InputScript script;
    if (!o.inputFile.empty()) {
        script = LoadInputScript(o.inputFile);
        if (!script.ok()) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return 2;
        }
    }
    // Closed here when the run stops before the recorder takes it over.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> recordFile(nullptr, &std::fclose);
    if (!o.recordFile.empty()) {
        std::string error;
        recordFile.reset(InputRecorder::OpenFile(o.recordFile, &error));
        if (!recordFile) {
            std::fprintf(stderr, "liftload: --record: %s\n", error.c_str());
            return 2;
        }
    }
    RenderModuleDef renderDef;
    for (const CaptureOption& c : o.captures) {
        std::error_code ec;
        fs::path folder = fs::path(c.path).parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            std::fprintf(stderr, "liftload: --capture: there is no folder '%s' to write '%s' into\n", folder.string().c_str(),
                         c.path.c_str());
            return 2;
        }
        renderDef.captures.push_back({c.time, c.path, nullptr});
    }

    PlatformConfig config;
    std::unique_ptr<Platform> platform;
    if (o.headless) {
        config.width = 1080;
        config.height = 1920;
        // A recorded window's replay: the interface is laid out for the screen it had.
        if (!script.screens.empty()) {
            config.width = script.screens.front().width;
            config.height = script.screens.front().height;
            if (script.screens.size() > 1)
                std::fprintf(stderr, "liftload: %s: the recorded window was resized at %.2f s; the replay keeps its first size\n",
                             o.inputFile.c_str(), script.screens[1].time);
        }
        platform = CreateHeadlessPlatform(config);
    } else {
        std::string error;
        platform = CreateWindowedPlatform(config, &error);
        if (!platform) {
            std::fprintf(stderr, "liftload: %s\n", error.c_str());
            return 1;
        }
    }

    std::string dataDir = o.dataDir.empty() ? platform->PersistentDataPath() : o.dataDir;
    if (dataDir.empty()) {
        std::fprintf(stderr, "liftload: no data directory: the system gave no per-user path; pass --data-dir DIR\n");
        return 1;
    }
    std::unique_ptr<PrefsStore> store;
    try {
        store = PrefsStore::Open(dataDir);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "liftload: %s\n", e.what());
        return 1;
    }
    Prefs::Use(store.get());

    std::string assets = ResolveAssetsDir(o.assetsDir, programPath);
    int exitCode = 0;
    {
        EngineOptions eo;
        eo.headless = o.headless;
        eo.virtualClock = o.headless;
        eo.seed = o.seed;
        eo.dataDir = dataDir;
        Engine engine(eo);
        engine.AddModule<PlatformModule>(*platform);
        Device::Use(platform.get());
        ScriptedInputModule* scripted = script.events.empty() && script.frames.empty()
                                            ? nullptr
                                            : &engine.AddModule<ScriptedInputModule>(std::move(script.events), std::move(script.frames));
        // The bot is one more finger: after the platform's and the script's input, before the
        // interface reads the frame's pointer events.
        if (o.autoplay) {
            const tools::DragMode drags = o.autoplayDrags == "none"     ? tools::DragMode::None
                                          : o.autoplayDrags == "random" ? tools::DragMode::Random
                                                                        : tools::DragMode::Place;
            tools::AutoplayOptions bot{o.autoplayLevels, o.autoplaySkill, drags, o.autoplayUntilWin};
            bot.storeBuy = o.autoplayStoreBuy;
            engine.AddModule<tools::AutoplayModule>(bot, o.seed);
        }
        // After every input source, so it writes down all the frame's input.
        if (recordFile) engine.AddModule<InputRecorder>(recordFile.release());
        RenderModule& render = engine.AddModule<RenderModule>(*platform, std::move(renderDef));
        engine.AddModule<UiModule>();  // after every input source: it sends the frame's pointer events
        engine.AddModule<AudioModule>();  // silent device headless; advances after rendering
        game::DevTools::SetEnabled(o.devTools);  // before the scenes: their builders ask
        try {
            content::Install(engine, assets);
            // After the physics module the content installs: each of its steps reads the step's outcome.
            if (o.physicsStats) engine.AddModule<tools::PhysicsStatsModule>();
            // After the configurations are checked, before the first scene reads the counters.
            if (o.startLevel) WriteStartLevel(*o.startLevel, o.seed);
            engine.LoadSceneNow(0);
            if (hooks.started) hooks.started(engine);
            FramePacer pacer;
            double last = platform->RealSeconds();
            while (!engine.quitRequested()) {
                if (o.frames && engine.clock().frameCount >= *o.frames) break;
                if (o.seconds && engine.clock().time + 1e-9 >= *o.seconds) break;
                if (!o.headless) {
                    // Only on a change: setting the rate restarts the pacer's deadlines, which
                    // done every frame would let frames run unpaced.
                    if (pacer.TargetFrameRate() != Application::targetFrameRate())
                        pacer.SetTargetFrameRate(Application::targetFrameRate());
                    pacer.WaitForNextFrame();
                    double now = platform->RealSeconds();
                    engine.SetMeasuredDelta(now - last);
                    if (scripted) scripted->SetMeasuredDelta(now - last);
                    last = now;
                }
                // Another process (a second copy of the game, a hand edit) may have saved since
                // the last frame: the store's copy of the rows must not hide it.
                Prefs::SeeOutsideChanges();
                engine.Frame();
            }
        } catch (const std::exception& e) {
            Log::Error(std::string("the game stopped: ") + e.what());
            exitCode = 1;
        }
        for (const CaptureResult& c : render.CaptureResults())
            if (!c.ok) exitCode = 1;  // already said why
        for (const CaptureRequest& c : render.PendingCaptures()) {
            std::fprintf(stderr, "liftload: the run ended at %.3f s, before the capture at %g s (%s) was due\n",
                         engine.clock().time, c.time, c.path.c_str());
            exitCode = 1;
        }
        if (o.stateHash) std::printf("state %016" PRIx64 "\n", engine.StateHash(PrefsDigest()));
    }
    Prefs::Use(nullptr);
    Device::Use(nullptr);
    return exitCode;
}

}  // namespace app
