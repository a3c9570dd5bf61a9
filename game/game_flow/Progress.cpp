/*
 * Reads and writes the player's saved progress, with level and skin numbers as integers and the
 * running totals as text holding a double. Totals pass through one pair of functions, so a damaged
 * value falls back to its default in a single place. Setters replace the stored value, so callers
 * add by reading first.
 */
#include "game/game_flow/Progress.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/store/Prefs.h"

namespace game {

using engine::Log;
using engine::Prefs;

// Gives "150" for 150.0 and "2.5" for 2.5. Below 1e15 a double holds whole numbers exactly and the
// cast to long long cannot overflow; larger values take the second path. The buffer exceeds the
// longest result of either path, so the error code is not checked.
std::string FormatCounter(double value) {
    char buf[64];
    // Whole numbers as plain digits ("150"); anything else in its shortest exact form.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

double ReadCounter(std::string_view key, double def) {
    if (!Prefs::HasKey(key)) return def;
    std::string text = Prefs::GetString(key, "");
    double v = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto r = std::from_chars(begin, end, v);
    // Parsing must use up the whole text: "25x" stops at the x and is rejected, as are an empty
    // text and "inf". The stored text stays as it is until the next WriteCounter.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) {
        // A hand-edited or damaged value must not stop the game; keep going from the default.
        Log::Warning("saved value of \"" + std::string(key) + "\" is not a number (\"" + text + "\"); using " +
                     FormatCounter(def));
        return def;
    }
    return v;
}

void WriteCounter(std::string_view key, double value) { Prefs::SetString(key, FormatCounter(value)); }

int GlobalParameters::LevelNumber() { return Prefs::GetInt("LevelNumberG", 0); }
void GlobalParameters::SetLevelNumber(int v) { Prefs::SetInt("LevelNumberG", v); }
int GlobalParameters::LevelNumberTutorial() { return Prefs::GetInt("LevelNumberT", 0); }
void GlobalParameters::SetLevelNumberTutorial(int v) { Prefs::SetInt("LevelNumberT", v); }
int GlobalParameters::SkinID() { return Prefs::GetInt("SkinIDG", 0); }
void GlobalParameters::SetSkinID(int v) { Prefs::SetInt("SkinIDG", v); }
// Starts at 1, unlike the other counters, so the first win popup to close stores 2.
double GlobalParameters::DoubleLevelNumber() { return ReadCounter("LEVELNUM", 1); }
void GlobalParameters::SetDoubleLevelNumber(double v) { WriteCounter("LEVELNUM", v); }
// For main level 3 the key is ATTEMPT_COUNT_3. Change LevelNumber before resetting the count, as
// GameLogic::NextLevel does, or the old level's count is the one cleared.
std::string GlobalParameters::AttemptKey() { return "ATTEMPT_COUNT_" + std::to_string(LevelNumber()); }
int GlobalParameters::AttemptCount() { return Prefs::GetInt(AttemptKey(), 0); }
void GlobalParameters::SetAttemptCount(int v) { Prefs::SetInt(AttemptKey(), v); }

double Stats::PlaysCount() { return ReadCounter("PlaysCount_Counter", 0); }
void Stats::SetPlaysCount(double v) { WriteCounter("PlaysCount_Counter", v); }
double Stats::WinCount() { return ReadCounter("LevelsPassed_Counter", 0); }
void Stats::SetWinCount(double v) { WriteCounter("LevelsPassed_Counter", v); }
double Stats::WinCountSinceLastUnlock() { return ReadCounter("WinCountSinceLastUnlock", 0); }
void Stats::SetWinCountSinceLastUnlock(double v) { WriteCounter("WinCountSinceLastUnlock", v); }

double Economy::CoinsCount() { return ReadCounter("CoInS_Counter", 0); }
void Economy::SetCoinsCount(double v) { WriteCounter("CoInS_Counter", v); }
double Economy::KeysCount() { return ReadCounter("KeYs_Counter", 0); }
void Economy::SetKeysCount(double v) { WriteCounter("KeYs_Counter", v); }

// Adds to the saved balances and leaves the reward unchanged, so each call pays again: 25 coins
// turn a balance of 100 into 125, then 150. Coins pass through float, which is exact for whole
// numbers up to 16777216.
void RewardInGame::Complete() const {
    Economy::SetCoinsCount(Economy::CoinsCount() + static_cast<double>(static_cast<float>(coinsCount)));
    Economy::SetKeysCount(Economy::KeysCount() + keyCount);
}

}  // namespace game
