/*
 * Turns a skin's lock, progress and in-progress ID into entries of the preferences store. The
 * setters are const because they write to the store and leave the record as it was. Each getter
 * reads the store anew, so a write shows at the next call.
 */
#include "game/skins/VisualData.h"

#include "engine/store/Prefs.h"

namespace game {

namespace {
const char* BoolText(bool b) { return b ? "True" : "False"; }
}  // namespace

bool ReadStoredLock(const std::string& key, bool atStart) {
    // Passing the start value as the default text sends a missing key down the same path as a
    // stored one: with atStart true it reads "True" and returns true, without the warning.
    std::string text = Prefs::GetString(key, BoolText(atStart));
    if (text == "True" || text == "true") return true;
    if (text == "False" || text == "false") return false;
    Log::Warning("saved value of \"" + key + "\" is not True or False (\"" + text + "\"); using " + BoolText(atStart));
    return atStart;
}
void StoreLock(const std::string& key, bool locked) { Prefs::SetString(key, BoolText(locked)); }

bool UnlockSkinData::IsLocked() const { return ReadStoredLock(ID + "_locked", IsLockedAtStart); }
void UnlockSkinData::SetIsLocked(bool locked) const { StoreLock(ID + "_locked", locked); }
int UnlockSkinData::Progress() const { return Prefs::GetInt("PROGRESS_SELECTED_" + ID, 0); }
void UnlockSkinData::SetProgress(int value) const { Prefs::SetInt("PROGRESS_SELECTED_" + ID, value); }
std::string UnlockSkinData::CurrentSelectedID() { return Prefs::GetString("STATIC_Selected_ID_InProgress", "-1"); }
void UnlockSkinData::SetCurrentSelectedID(const std::string& id) { Prefs::SetString("STATIC_Selected_ID_InProgress", id); }

}  // namespace game
