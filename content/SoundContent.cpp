#include "content/SoundContent.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "game/sound/BackgroundMusic.h"
#include "game/sound/BackgroundSound.h"
#include "game/sound/SoundFx.h"
#include "game/sound/SoundSystem.h"

namespace content {

using namespace engine;

void RegisterSoundTemplates(Engine& engine) {
    if (engine.HasTemplate(kSoundFxTemplate)) return;
    engine.RegisterTemplate(kSoundFxTemplate, [](GameObject& root) {
        auto& source = root.Add<AudioSource>();
        source.SetPlayOnAwake(false);
        source.SetGroup(AudioGroup::Effects);
        root.Add<game::SoundFx>().audioSource = &source;
    });
}

void BuildSoundContent(Scene& scene) {
    Engine& engine = Engine::Current();
    // The program normally adds the audio module itself; a run that did not still gets its
    // sound (a silent device when headless) rather than a game that never makes a noise.
    if (!engine.GetModule<AudioModule>()) engine.AddModule<AudioModule>();
    RegisterSoundTemplates(engine);
    if (engine.PersistentScene().FindObjectOfType<game::SoundSystem>()) return;

    // The music object comes first: the sound system starts the music as soon as its index is
    // built, which is when it wakes.
    GameObject& music = scene.Create("BackgroundMusic");
    music.Add<game::BackgroundMusic>();  // first on the object, see BackgroundMusic
    auto& source = music.Add<AudioSource>();
    source.SetPlayOnAwake(false);
    source.SetLoop(true);
    source.SetGroup(AudioGroup::Music);
    music.Add<game::BackgroundSound>().src = &source;

    GameObject& sound = scene.Create("SoundSystem");
    auto& system = sound.Add<game::SoundSystem>();
    system._soundFxTemplate = kSoundFxTemplate;
    // The game goes on without a catalogue, silent where its sounds would play: a bad one is
    // an error naming its file, never a stop.
    for (const char* path : kSoundCatalogue) {
        try {
            Asset* asset = Resources::Load(path);
            if (auto* config = dynamic_cast<game::SoundConfig*>(asset)) {
                system._collections.push_back(config);
                continue;
            }
            Log::Error((Resources::Root() / (std::string(path) + ".json")).string() + ": sound catalogue is " +
                       (asset ? "of class \"" + asset->TypeName() + "\", not a SoundConfig" : std::string("missing")) +
                       "; its sounds stay silent");
        } catch (const AssetError& e) {
            Log::Error(std::string(e.what()) + "; the sound catalogue's sounds stay silent");
        }
    }
    engine.DontDestroyOnLoad(sound);
}

}  // namespace content
