/*
 * Indexes the catalogue by name at creation, then turns each request into a random entry, one of
 * its clips and a copy of the effect template playing it. One-shots destroy themselves, so the
 * maps of effects hold Refs that turn empty and are tested before use. "sound_enabled" decides
 * whether an effect starts, while "SoundState" and "MusicState" only mute. OnFrame watches those
 * two and raises the events that live sounds listen to.
 */
#include "game/sound/SoundSystem.h"

#include "engine/store/Prefs.h"
#include "game/common/CollectionExtensions.h"
#include "game/sound/BackgroundSound.h"
#include "game/sound/SoundPlayer.h"

namespace game {

namespace {
int SoundState() { return Prefs::GetInt("SoundState", 1); }
int MusicState() { return Prefs::GetInt("MusicState", 1); }
}  // namespace

void SoundSystem::OnCreate() {
    // Written before any sound can be asked for, because SoundEnabled takes a missing key as off.
    if (!Prefs::HasKey("sound_enabled")) Prefs::SetInt("sound_enabled", 1);
    if (!Prefs::HasKey("music_enabled")) Prefs::SetInt("music_enabled", 1);

    _nameToSoundList.clear();
    for (const SoundConfig* config : _collections) {
        if (!config) continue;
        // The index points into the configs' own lists, so those must not change while it is in
        // use. Two entries named "Click" become one key with two pointers, and a request picks
        // between them.
        for (const SoundContainer& container : config->SoundsList) _nameToSoundList[container.Key].push_back(&container);
    }
    // Taken as the starting point, so the first frame does not report a change that never
    // happened.
    _soundState = SoundState();
    _musicState = MusicState();

    // The order matters: SetBackground asks SoundPlayer for its container, and that gives null
    // unless this system is registered and _isInit is true.
    SoundPlayer::Initialize(this);
    _isInit = true;
    if (BackgroundSound::Instance) BackgroundSound::Instance->SetBackground();
}

// The settings popup only stores the switches; noticing a change here is what makes switching
// sound or music off silence what is already playing, not just what starts later.
void SoundSystem::OnFrame() {
    const int sound = SoundState(), music = MusicState();
    if (sound == _soundState && music == _musicState) return;
    _soundState = sound;
    _musicState = music;
    SoundPlayer::InvokeEvents();
}

// Loops belong to this system: with it gone nobody could stop them any more.
void SoundSystem::OnDestroy() {
    for (auto& [key, fx] : fxloop)
        if (fx) fx->StopLoop();
    fxloop.clear();
    playingClips.clear();
    _isInit = false;
}

bool SoundSystem::SoundEnabled() { return Prefs::GetInt("sound_enabled", 0) == 1; }

// True promises a container but not a clip; StartEffect and PlayLoop turn an empty clip away.
bool SoundSystem::Choose(const std::string& name, Choice& out) {
    if (!_isInit) return false;
    auto it = _nameToSoundList.find(name);
    if (it == _nameToSoundList.end()) return false;
    out.container = CollectionExtensions::RandomElement(it->second);
    out.clip = out.container ? CollectionExtensions::RandomElement(out.container->clips).Get() : nullptr;
    return out.container != nullptr;
}

SoundFx* SoundSystem::MakeEffect() {
    GameObject* go = nullptr;
    if (Engine::Current().HasTemplate(_soundFxTemplate)) go = Instantiate(_soundFxTemplate);
    SoundFx* fx = go ? go->Get<SoundFx>() : nullptr;
    if (!fx) {
        // A copy without a SoundFx has nothing that would ever remove it, so it is destroyed here.
        if (go) Destroy(go);
        if (!_templateReported)
            Log::Error("SoundSystem: the effect template '" + _soundFxTemplate +
                       "' is missing or has no SoundFx; sound effects stay silent");
        _templateReported = true;
    }
    return fx;
}

SoundFx* SoundSystem::StartEffect(const ClipPtr& clip, float volume) {
    if (!_isInit || !SoundEnabled() || !clip) return nullptr;
    SoundFx* fx = MakeEffect();
    if (fx) fx->Play(clip, volume);
    return fx;
}

void SoundSystem::PlaySoundFx(const std::string& name) {
    Choice c;
    if (!Choose(name, c)) return;
    StartEffect(c.clip, c.container->Volume);
}

void SoundSystem::PlayLoopFx(const std::string& name) {
    Choice c;
    if (!Choose(name, c)) return;
    PlayLoop(c.clip, name, c.container->Volume);
}

void SoundSystem::PlayLoop(const ClipPtr& clip, const std::string& key, float volume) {
    if (!_isInit) return;
    // A loop whose effect went with its scene is no longer running, so it may start again.
    if (auto it = fxloop.find(key); it != fxloop.end()) {
        if (it->second) return;
        fxloop.erase(it);
    }
    if (!SoundEnabled() || !clip) return;
    SoundFx* fx = MakeEffect();
    if (!fx) return;
    fx->PlayLoop(clip, volume);
    // Recorded only once the loop plays, so a refused start leaves no entry and the next request
    // can try again.
    fxloop[key] = fx;
}

void SoundSystem::StopLoop(const std::string& key) {
    auto it = fxloop.find(key);
    if (it == fxloop.end()) return;
    if (it->second) it->second->StopLoop();
    fxloop.erase(it);
}

const SoundContainer* SoundSystem::GetContainer(const std::string& soundNam) {
    if (!_isInit) return nullptr;
    auto it = _nameToSoundList.find(soundNam);
    if (it == _nameToSoundList.end()) return nullptr;
    return CollectionExtensions::RandomElement(it->second);
}

void SoundSystem::PlayNotRepeatSoundFx(const std::string& name) {
    const SoundContainer* container = GetContainer(name);
    if (!container) return;
    std::vector<ClipPtr> candidates;
    for (const AudioClipRef& ref : container->clips)
        if (ClipPtr clip = ref.Get()) candidates.push_back(std::move(clip));
    if (candidates.empty()) return;
    // A single clip has no alternative, so it may repeat and its name is not stored.
    if (candidates.size() < 2) {
        PlaySoundFx(name);
        return;
    }
    // The last clip's name is kept in the preferences store per sound name, so the rule holds from
    // one run to the next. With clips a, b and c and b stored, the choice is between a and c.
    const std::string key = "OldSoundName_" + name;
    const std::string last = Prefs::GetString(key, "_");
    std::vector<ClipPtr> fresh;
    for (const ClipPtr& clip : candidates)
        if (clip->Name() != last) fresh.push_back(clip);
    if (fresh.empty()) return;
    ClipPtr picked = CollectionExtensions::RandomElement(fresh);
    Prefs::SetString(key, picked->Name());
    StartEffect(picked, container->Volume);
}

// Drops entries whose effect has destroyed itself. Erasing returns the next position, which keeps
// the walk valid.
void SoundSystem::ReformateNull() {
    for (auto it = playingClips.begin(); it != playingClips.end();)
        it = it->second ? std::next(it) : playingClips.erase(it);
}

// Starts an effect unless the clip just drawn is the one this name's last effect is still playing.
// If a is playing and b is drawn, b starts as well and takes over the entry, while a plays on to
// its end.
void SoundSystem::PLayNotPlaying(const std::string& name) {
    if (!_isInit) return;
    // Must come before the lookup below, which uses the effect it finds without testing it.
    ReformateNull();
    Choice c;
    if (!Choose(name, c)) return;
    if (auto it = playingClips.find(name); it != playingClips.end()) {
        const AudioSource* src = it->second->audioSource.Get();
        if (src && src->isPlaying() && c.clip && src->clip() == c.clip) return;
    }
    // StartEffect may give null, for instance with sound off; the empty entry goes at the next
    // ReformateNull.
    playingClips[name] = StartEffect(c.clip, c.container->Volume);
}

void SoundSystem::SetSoundEnabled(bool soundEnabled) { Prefs::SetInt("sound_enabled", soundEnabled ? 1 : 0); }

void SoundSystem::SetMusicEnabled(bool) {}

}  // namespace game
