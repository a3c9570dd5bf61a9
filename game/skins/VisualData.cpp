#include "game/skins/VisualData.h"

#include "engine/store/Prefs.h"

namespace game {

namespace {
const char* BoolText(bool b) { return b ? "True" : "False"; }
}  // namespace

bool UnlockSkinData::IsLocked() const {
    const std::string key = ID + "_locked";
    std::string text = Prefs::GetString(key, BoolText(IsLockedAtStart));
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
    // A hand-edited or damaged save must not lock or hand out a skin by accident.
    Log::Warning("saved value of \"" + key + "\" is not True or False (\"" + text + "\"); using " +
                 BoolText(IsLockedAtStart));
    return IsLockedAtStart;
}
void UnlockSkinData::SetIsLocked(bool locked) const { Prefs::SetString(ID + "_locked", BoolText(locked)); }
int UnlockSkinData::Progress() const { return Prefs::GetInt("PROGRESS_SELECTED_" + ID, 0); }
void UnlockSkinData::SetProgress(int value) const { Prefs::SetInt("PROGRESS_SELECTED_" + ID, value); }
std::string UnlockSkinData::CurrentSelectedID() { return Prefs::GetString("STATIC_Selected_ID_InProgress", "-1"); }
void UnlockSkinData::SetCurrentSelectedID(const std::string& id) { Prefs::SetString("STATIC_Selected_ID_InProgress", id); }

}  // namespace game
