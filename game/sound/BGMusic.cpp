/*
 * Plays looping tracks by name, moving audio sources between a map of running tracks and a stack
 * of idle ones. Play takes an idle source or adds a new one; Stop and ClearSounds hand sources
 * back. The music switch is read when a track starts and again whenever the sound player raises
 * its music event.
 */
#include "game/sound/BGMusic.h"

#include "engine/store/Prefs.h"
#include "game/common/CollectionExtensions.h"
#include "game/sound/SoundConfig.h"
#include "game/sound/SoundPlayer.h"

namespace game {

BGMusic* BGMusic::Instance = nullptr;

namespace {
bool MusicOff() { return Prefs::GetInt("MusicState", 1) == 0; }
}  // namespace

void BGMusic::OnCreate() {
    Instance = this;
    _updateMusic = SoundPlayer::AddUpdateMusic([this] { UpdateMusic(); });
}

void BGMusic::OnDestroy() {
    SoundPlayer::RemoveUpdateMusic(_updateMusic);
    // A newer instance may already hold the slot, so it is cleared only by its current holder.
    if (Instance == this) Instance = nullptr;
}

void BGMusic::UpdateMusic() {
    const bool off = MusicOff();
    for (auto& [key, source] : inGame)
        if (source) source->SetMute(off);
}

AudioSource& BGMusic::TakeSource() {
    // Idle entries whose source has died are dropped on the way: with a dead one on top of a live
    // one, the first is popped and discarded, the second returned.
    while (!sources.empty()) {
        Ref<AudioSource> idle = sources.back();
        sources.pop_back();
        if (idle) return *idle;
    }
    auto& source = gameObject().Add<AudioSource>();
    source.SetPlayOnAwake(false);
    source.SetGroup(AudioGroup::Music);
    return source;
}

void BGMusic::Play(const std::string& key) {
    // A running track is left alone, not restarted. An entry whose source has died counts as not
    // running and is overwritten at the end.
    if (auto it = inGame.find(key); it != inGame.end() && it->second) return;
    // Look the track up before taking a source: an unknown name must not use one up.
    const SoundContainer* container = SoundPlayer::getContainer(key);
    if (!container) return;
    AudioSource& source = TakeSource();
    source.SetVolume(container->Volume);
    source.SetClip(CollectionExtensions::RandomElement(container->clips).Get());
    source.SetLoop(true);
    // The music event reaches only tracks already in the map, so a new one must read the switch
    // itself.
    source.SetMute(MusicOff());
    source.Play();
    inGame[key] = &source;
}

void BGMusic::Stop(const std::string& key) {
    auto it = inGame.find(key);
    if (it == inGame.end()) return;
    if (it->second) {
        it->second->Stop();
        sources.push_back(it->second);
    }
    inGame.erase(it);
}

void BGMusic::ClearSounds() {
    for (auto& [key, source] : inGame)
        if (source) {
            source->Stop();
            sources.push_back(source);
        }
    inGame.clear();
}

}  // namespace game
