#pragma once
// The sound catalogue as data: each entry is a sound name, a volume and a set of clips that
// can stand in for one another. Several entries (in one asset or several) may share a name;
// the sound system pools them.
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "game/common/ObjectConfig.h"

namespace game {

struct SoundContainer {
    std::string Key;
    float Volume = 1.f;
    std::vector<AudioClipRef> clips;  // empty slots (null in the file) are allowed

    template <class V>
    void Fields(V& v) {
        v("Key", Key);
        v("Volume", Volume);
        v("clips", clips);
    }
};

// Held by the sound system in a list the scenes' sound content fills from the catalogue's
// paths; never looked up by class name.
class SoundConfig : public ObjectConfig {
public:
    static constexpr const char* ShortName = "SoundConfig";
    static constexpr const char* FullName = "Main.Sound.SoundConfig";

    std::vector<SoundContainer> SoundsList;

    template <class V>
    void Fields(V& v) {
        v("SoundsList", SoundsList);
    }
};

void RegisterSoundAssetTypes();

}  // namespace game
