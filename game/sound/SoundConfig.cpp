/*
 * Registers the sound catalogue's asset type under the name "SoundConfig".
 */
#include "game/sound/SoundConfig.h"

#include "engine/assets/AssetTypes.h"

namespace game {

void RegisterSoundAssetTypes() { AssetTypes::Register<SoundConfig>("SoundConfig"); }

}  // namespace game
