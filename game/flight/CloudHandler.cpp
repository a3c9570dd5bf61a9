/*
 * Plays a cloud's particles for one emotion and schedules the cloud's removal.
 */
#include "game/flight/CloudHandler.h"

namespace game {

void CloudHandler::Initialize(EmoType emotion) {
    if (mainParticle) mainParticle->Play();
    for (const EmoContainer& container : emotions) {
        if (container.emoType != emotion) continue;
        if (container.emoPart) {
            container.emoPart->gameObject().SetActive(true);
            container.emoPart->Play();
        }
        break;
    }
    // The wait is this object's own routine, so destroying the cloud earlier drops the callback.
    InvokeAtTime(kLifetime, [this] { DisAction(); });
}

void CloudHandler::DisAction() { Destroy(gameObject()); }

}  // namespace game
