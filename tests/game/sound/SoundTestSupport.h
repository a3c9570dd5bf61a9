#pragma once
// A headless engine with the silent audio device, the shipped clips and the effect template,
// and catalogues made in code, for the sound system's tests.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "content/SoundContent.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioModule.h"
#include "game/game_flow/Configs.h"
#include "game/sound/SoundConfig.h"
#include "game/sound/SoundFx.h"
#include "game/sound/SoundSystem.h"
#include "tests/game/GameTestSupport.h"

namespace soundtest {

using namespace engine;
using namespace game;

struct Entry {
    std::string key;
    std::vector<std::string> clips;  // "" is an empty slot
    float volume = 1.f;
};

struct SoundEnv : gametest::GameEnv {
    AudioModule* audio = nullptr;
    std::deque<SoundConfig> catalogues;

    SoundEnv() {
        Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
        Resources::Clear();
        RegisterGameAssetTypes();
        Restart();
    }
    ~SoundEnv() {
        engine.reset();
        Resources::Clear();
    }

    // A new run of the game over the same saved preferences.
    void Restart() {
        engine.reset();
        EngineOptions o;
        o.dataDir = dir.string();
        o.seed = 7;
        engine = std::make_unique<Engine>(o);
        AudioServerDef def;
        def.headless = true;
        def.sampleRate = 8000;  // small clips, quick loads
        audio = &engine->AddModule<AudioModule>(def);
        content::RegisterSoundTemplates(*engine);
    }

    SoundConfig* Catalogue(const std::vector<Entry>& entries) {
        SoundConfig& c = catalogues.emplace_back();
        for (const Entry& e : entries) {
            SoundContainer container;
            container.Key = e.key;
            container.Volume = e.volume;
            for (const std::string& clip : e.clips) container.clips.emplace_back(clip);
            c.SoundsList.push_back(std::move(container));
        }
        return &c;
    }

    // A sound system over `collections`, started (its fields are set before it wakes).
    SoundSystem& StartSystem(std::vector<SoundConfig*> collections, bool persistent = false) {
        GameObject& go = engine->CreateObject("SoundSystem");
        go.SetActive(false);
        auto& system = go.Add<SoundSystem>();
        system._collections = std::move(collections);
        system._soundFxTemplate = content::kSoundFxTemplate;
        if (persistent) engine->DontDestroyOnLoad(go);
        go.SetActive(true);
        return system;
    }

    std::vector<SoundFx*> Effects() const { return engine->ActiveScene().FindObjectsOfType<SoundFx>(); }
    // The clip names of the effects alive now, oldest first.
    std::vector<std::string> EffectClips() const {
        std::vector<std::string> out;
        for (SoundFx* fx : Effects()) out.push_back(fx->audioSource->clip()->Name());
        return out;
    }
    double ClipLength(const std::string& name) const { return audio->LoadClip(name)->Length(); }
    // Frames (at 60 a second) covering `seconds` of game time.
    void RunSeconds(double seconds) { engine->RunFrames(static_cast<int64_t>(seconds * 60.0 + 0.999)); }
};

}  // namespace soundtest
