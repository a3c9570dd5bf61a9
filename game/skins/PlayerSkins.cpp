/*
 * Steps through the character's looks and dresses the character in the one at selectedIndex.
 * Stepping and the first frame settle the index and end in Show, which hides all parts, activates
 * those of the chosen look and stores its ID if it is owned. An empty catalogue shows and stores
 * nothing.
 */
#include "game/skins/PlayerSkins.h"

#include "game/game_flow/Progress.h"
#include "game/skins/VisualData.h"

namespace game {

PlayerSkins* PlayerSkins::Instance = nullptr;

bool SkinContainer::isLocked() const { return ReadStoredLock("SKIN_LOCKED_" + std::to_string(ID), isStartLocked); }
void SkinContainer::SetIsLocked(bool locked) const { StoreLock("SKIN_LOCKED_" + std::to_string(ID), locked); }

void SkinContainer::Activate() const {
    for (const SkinPartContainer& part : skinPack) {
        if (part.go) part.go->SetActive(true);
        if (part.renderer && part.material) part.renderer->SetMaterial(*part.material);
    }
}

const SkinContainer* PlayerSkins::GetSkinData(int& index) const {
    index = selectedIndex;
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(containers.size())) return nullptr;
    return &containers[selectedIndex];
}

void PlayerSkins::OnFirstFrame() {
    if (containers.empty()) {
        Log::Warning("PlayerSkins on \"" + gameObject().name + "\" has no looks to choose from");
        return;
    }
    selectedIndex = -1;
    // The loop ends at the first match, so of looks sharing an ID the earliest is shown.
    for (size_t i = 0; i < containers.size() && selectedIndex < 0; ++i)
        if (containers[i].ID == GlobalParameters::SkinID()) selectedIndex = static_cast<int>(i);
    if (selectedIndex < 0) {
        selectedIndex = 0;
        GlobalParameters::SetSkinID(containers[0].ID);
    }
    Show();
}

void PlayerSkins::NextSkin() {
    selectedIndex = selectedIndex + 1 >= static_cast<int>(containers.size()) ? 0 : selectedIndex + 1;
    Show();
}

void PlayerSkins::PreviousSkin() {
    const int count = static_cast<int>(containers.size());
    // With 4 looks, 2 goes to 1, while 0 and anything above 4 go to 3. An empty catalogue gives
    // -1, for which Show does nothing.
    selectedIndex = selectedIndex <= 0 || selectedIndex > count ? count - 1 : selectedIndex - 1;
    Show();
}

void PlayerSkins::UpdateSelected() { Show(); }

void PlayerSkins::SetActiveSkin() {
    for (const Ref<GameObject>& go : allDeactivateObjects)
        if (go) go->SetActive(false);
}

void PlayerSkins::Show() {
    int index = 0;
    const SkinContainer* skin = GetSkinData(index);
    if (!skin) return;  // an empty catalogue, or an index set past its end from outside
    // Hiding must come first: done after Activate, it would hide the new look's parts too.
    SetActiveSkin();
    skin->Activate();
    if (!skin->isLocked()) GlobalParameters::SetSkinID(skin->ID);
}

}  // namespace game
