#pragma once
// Looks and skin records. A VisualData asset has no fields: its identity is the look, so a
// scene object and a skin record that point at the same asset mean the same skin.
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

// A lock kept in the preferences store as the text "True" or "False". While nothing is stored
// it is `atStart`; so is any other text (a hand-edited or damaged save), with a warning naming
// the key, so that bad saves neither lock nor hand out a look by accident.
bool ReadStoredLock(const std::string& key, bool atStart);
void StoreLock(const std::string& key, bool locked);

// One unlockable skin of the unlock configuration. Lock state and progress live in the
// preferences store, never in the record: the keys are the skin's ID followed by "_locked"
// ("True" or "False"), "PROGRESS_SELECTED_" followed by the ID, and one key shared by all skins,
// "STATIC_Selected_ID_InProgress". Nothing in the game reads the last two yet.
struct UnlockSkinData {
    std::string ID;
    bool IsLockedAtStart = false;
    AssetRef<SkinData> Visual;
    game::SkinType SkinType = game::SkinType::Player;
    int levelsToUnlock = 8;
    std::string sprite, spriteBackground;

    // The stored lock under the ID followed by "_locked" (see ReadStoredLock).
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

// A scene object that shows one look while it is the selected one and hides otherwise.
class IVisualObserver {
public:
    virtual ~IVisualObserver() = default;
    virtual VisualData* Visual() const = 0;
    virtual bool IsUsed() const = 0;
    virtual void Register() = 0;
    virtual void Unregister() = 0;
    // Announces the newly selected look; none means "take your state from the selection".
    virtual void OnVisualChanged(VisualData* visual) = 0;
};

}  // namespace game
