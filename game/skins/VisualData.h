#pragma once
// Looks and skin records. A VisualData asset has no fields: its identity is the look.
#include <string>

#include "game/common/ObjectConfig.h"

namespace game {

class VisualData : public ObjectConfig {
public:
    static constexpr const char* ShortName = "VisualData";
    static constexpr const char* FullName = "Main.Skins.VisualData";
    template <class V>
    void Fields(V&) {}
};

class SkinData : public VisualData {
public:
    template <class V>
    void Fields(V&) {}
};

enum class SkinType { Player = 0, Rocket = 1 };

// One unlockable skin of the unlock configuration. Lock state and progress live in the
// preferences store, never in the record.
struct UnlockSkinData {
    std::string ID;
    bool IsLockedAtStart = false;
    AssetRef<SkinData> Visual;
    game::SkinType SkinType = game::SkinType::Player;
    int levelsToUnlock = 8;
    std::string sprite, spriteBackground;

    bool IsLocked() const;
    void SetIsLocked(bool locked) const;
    int Progress() const;
    void SetProgress(int value) const;
    static std::string CurrentSelectedID();
    static void SetCurrentSelectedID(const std::string& id);

    template <class V>
    void Fields(V& v) {
        v("ID", ID);
        v("IsLockedAtStart", IsLockedAtStart);
        v("Visual", Visual);
        v("SkinType", SkinType);
        v("levelsToUnlock", levelsToUnlock);
        v("sprite", sprite);
        v("spriteBackground", spriteBackground);
    }
};

}  // namespace game
