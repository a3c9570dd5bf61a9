#pragma once
// A thought cloud over a passenger: a puff with an emotion symbol in it (crying, happy,
// falling, scared), gone after five seconds. Made from a template by whoever shows the moment.
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "game/common/ExtendedMono.h"
#include "game/skins/PlayerSkins.h"

namespace game {

class CloudHandler : public ExtendedMono {
public:
    static constexpr float kLifetime = 5.f;

    Ref<ParticleSystem> mainParticle;   // the template's builder sets both
    std::vector<EmoContainer> emotions;

    // Plays the puff and the first symbol made for `emotion`; an emotion the cloud has no
    // symbol for shows the puff alone.
    void Initialize(EmoType emotion);
    // Removes the cloud.
    void DisAction();
};

}  // namespace game
