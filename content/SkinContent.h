#pragma once
// The looks the player earns: outfits for the passengers and paint jobs for the rocket, each a
// skin record of the unlock configuration (assets/Configs/UnlockConfig.json) whose look is a
// SkinData asset under Skins/. In the templates every look is a set of observer objects that
// show themselves while their skin is the selected one; under them the passengers keep their
// bare body and the rocket its white hull, so no selection (none at all included) leaves
// either of them unseen. The skins' icons are painted here at run time.
#include <string>
#include <vector>

#include "content/CargoLooks.h"
#include "engine/core/Engine.h"

namespace content {

struct SkinLook {
    const char* id;     // the skin record's ID; its look is the asset "Skins/<id>"
    const char* title;  // what a player calls it
};

// Every skin the content dresses, each kind in its unlock configuration order (the first of
// each kind is the one unlocked at start).
const std::vector<SkinLook>& PassengerSkins();
const std::vector<SkinLook>& RocketSkins();

// The asset path of a skin's look, and the names its icon and its background are registered
// under with game::SkinPictures (the names the unlock configuration gives them).
std::string SkinAssetPath(const std::string& id);
std::string SkinIconName(const std::string& id);
inline constexpr const char* kPassengerSkinBackground = "SkinBackPassenger";
inline constexpr const char* kRocketSkinBackground = "SkinBackRocket";

// The passenger's look with one outfit on `person` (who keeps their face, skin and hair). The
// first outfit is the person's own clothes.
PassengerLook OutfitOn(const PassengerLook& person, size_t outfit);

// Dresses a ragdoll made by BuildHumanoidRagdoll in its bare body ("Body" on each bone) and
// every outfit over it, as player skin observers ("Outfit_<id>" on each bone).
void DressPassengerSkins(engine::GameObject& ragdollRoot, const PassengerLook& person);

// The rocket's paint jobs as rocket skin observers ("Paint_<id>") on the rocket's body, over
// its white hull and nose: hull paint, stripes, fins and nose cone.
void DressRocketSkins(engine::GameObject& body);

// Registers with game::SkinPictures how to paint every skin icon and the two backgrounds (each
// is painted when it is first shown); the first call of an engine registers, later ones find
// them done.
void RegisterSkinPictures();

}  // namespace content
