#pragma once
// BGMusic: any number of named looping tracks at once, from a reusable set of audio sources on
// its own object: a stopped track's source goes back on the idle stack for the next one.
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/common/Common.h"

namespace game {

class BGMusic : public Behaviour {
public:
    static BGMusic* Instance;

    std::map<std::string, Ref<AudioSource>> inGame;  // track name -> the source playing it
    std::vector<Ref<AudioSource>> sources;           // idle sources, last in first out

    void OnCreate() override;
    void OnDestroy() override;

    void Play(const std::string& key);
    void Stop(const std::string& key);
    void ClearSounds();

private:
    // Mutes every track while the player has music switched off.
    void UpdateMusic();
    AudioSource& TakeSource();
    Connection _updateMusic;
};

}  // namespace game
