#pragma once
// A catalogue of character looks made of body-part objects: each look shows its parts and gives
// them fresh copies of their materials. The look the player wears is kept as the progress's
// SkinID. Stepping is public so that previous and next buttons can drive it. A look the player
// owns is shown and becomes the selection; a locked one is shown as a preview only, and the
// stored selection stays on the last owned look.
//
// Also here: the record of one emotion effect of a passenger's thought cloud.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderComponent.h"
#include "game/common/Common.h"

namespace game {

struct SkinPartContainer {
    Ref<GameObject> go;           // the part's object
    Ref<RenderComponent> renderer;
    std::shared_ptr<Material> material;  // each showing gives the renderer its own copy
};

struct SkinContainer {
    int ID = 0;
    std::vector<SkinPartContainer> skinPack;
    bool isStartLocked = false;
    int price = 0;  // kept for the data; nothing sells catalogue looks
    std::string Name;

    // Stored under "SKIN_LOCKED_" followed by the ID, as "True" or "False"; the start lock
    // while nothing (or something else) is stored.
    bool isLocked() const;
    void SetIsLocked(bool locked) const;
    // Shows every part, each with a fresh copy of its material.
    void Activate() const;
};

class PlayerSkins : public Behaviour {
public:
    static PlayerSkins* Instance;
    std::vector<SkinContainer> containers;          // the game scene's builder fills both lists
    std::vector<Ref<GameObject>> allDeactivateObjects;  // every part object of every look
    int selectedIndex = 0;

    // The look at selectedIndex, or none for an empty catalogue (index is still set).
    const SkinContainer* GetSkinData(int& index) const;
    void NextSkin();
    void PreviousSkin();
    void UpdateSelected();
    // Hides every part of every look.
    void SetActiveSkin();

    void OnCreate() override { Instance = this; }
    // Finds the stored look (the first one when the stored ID names none, which is then stored)
    // and shows it, so the character never starts wearing every part at once.
    void OnFirstFrame() override;
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

private:
    void Show();
};

enum class EmoType { Cry = 0, Happy = 1, Falling = 2, Scared = 3 };

struct EmoContainer {
    Ref<ParticleSystem> emoPart;
    EmoType emoType = EmoType::Cry;
};

}  // namespace game
