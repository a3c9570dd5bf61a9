#pragma once
// SoundSystem: owns the sound catalogue and plays sounds by name, one short-lived SoundFx copy
// per sound, so any number of effects can overlap. At most one loop runs per name. Each request
// picks one of the entries pooled under its name and one of that entry's clips at random, so a
// sound heard often does not always sound the same.
#include <map>
#include <string>
#include <vector>

#include "game/common/Common.h"
#include "game/sound/SoundConfig.h"
#include "game/sound/SoundFx.h"

namespace game {

class SoundSystem : public Behaviour {
public:
    using SoundIndex = std::map<std::string, std::vector<const SoundContainer*>, std::less<>>;

    // Filled by the scenes' sound content from the catalogue's config assets. The catalogue's
    // order only decides how entries sharing a name pool.
    std::vector<SoundConfig*> _collections;
    std::string _soundFxTemplate;  // the effect template, copied once per sound

    std::map<std::string, Ref<SoundFx>> playingClips;  // the last effect PLayNotPlaying started per name
    std::map<std::string, Ref<SoundFx>> fxloop;        // the running loops

    const SoundIndex& nameToSoundList() const { return _nameToSoundList; }
    bool isInit() const { return _isInit; }

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    void PlaySoundFx(const std::string& name);
    void PlayLoopFx(const std::string& name);
    void StopLoop(const std::string& key);
    const SoundContainer* GetContainer(const std::string& soundNam);
    void PlayNotRepeatSoundFx(const std::string& name);
    void PLayNotPlaying(const std::string& name);
    void ReformateNull();
    void PlayLoop(const ClipPtr& clip, const std::string& key, float volume);
    void SetSoundEnabled(bool soundEnabled);
    void SetMusicEnabled(bool musicEnabled);

private:
    struct Choice {
        const SoundContainer* container = nullptr;
        ClipPtr clip;  // may be none: an empty slot or an entry without clips
    };
    // One entry of the name and one of its clips, at random; false when not initialised or
    // the name is not in the catalogue.
    bool Choose(const std::string& name, Choice& out);
    // A new one-shot effect playing `clip`, or null when sound is off or there is no clip.
    SoundFx* StartEffect(const ClipPtr& clip, float volume);
    // A fresh copy of the effect template, or null (said once) when the template is unusable.
    SoundFx* MakeEffect();
    static bool SoundEnabled();

    SoundIndex _nameToSoundList;
    bool _isInit = false;
    bool _templateReported = false;
    // The player's switches as last applied, so a change made in the settings reaches what is
    // already sounding in the same frame it is noticed.
    int _soundState = 1;
    int _musicState = 1;
};

}  // namespace game
