#include "game/sound/BackgroundMusic.h"

#include "engine/audio/AudioSource.h"
#include "engine/store/Prefs.h"

namespace game {

// A Ref never matches an object of a later engine, so a fresh engine starts with none.
Ref<BackgroundMusic> BackgroundMusic::s_playing;

void BackgroundMusic::OnCreate() {
    if (s_playing && s_playing.Get() != this) {
        Destroy(gameObject());
        return;
    }
    s_playing = this;
    DontDestroyOnLoad(gameObject());
    if (Prefs::HasKey("music_enabled") && Prefs::GetInt("music_enabled") == 0)
        if (auto* source = Get<AudioSource>()) source->SetMute(true);
}

}  // namespace game
