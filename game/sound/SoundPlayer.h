#pragma once
// SoundPlayer: the one door the rest of the game uses for sound. Every call is by sound name
// ("Click", "Fly"); "-" stands for no sound at all. Until a sound system has built its
// catalogue index, and once it has been destroyed, every call is quietly ignored, so no caller
// ever needs to check whether sound is up.
#include <string>

#include "game/common/Common.h"

namespace game {

class SoundSystem;
struct SoundContainer;

class SoundPlayer {
public:
    static void PlaySoundFx(const std::string& soundName);
    static void PlayLoopFX(const std::string& soundName);
    static void StopLoopFX(const std::string& soundName);
    // A randomly chosen catalogue entry of the name, or none (for the music objects).
    static const SoundContainer* getContainer(const std::string& name_);
    static void PlayNotRepeatSoundFx(const std::string& soundName);
    static void PlayNotPlaying(const std::string& soundName);
    static void SetSoundEnabled(bool soundEnabled);
    static void SetMusicEnabled(bool musicEnabled);  // kept for callers; changes nothing

    // The system that serves requests: the first one in the loaded scenes, or the one given.
    static void Initialize();
    static void Initialize(SoundSystem* system);

    // Tells every live effect and music object to re-read the player's sound settings.
    static void InvokeEvents();

    static Connection AddUpdateSound(Callback callback);
    static void RemoveUpdateSound(Connection& connection) { connection.Disconnect(); }
    static Connection AddUpdateMusic(Callback callback);
    static void RemoveUpdateMusic(Connection& connection) { connection.Disconnect(); }

private:
    // The serving system if it still exists, else null.
    static SoundSystem* System();
};

}  // namespace game
