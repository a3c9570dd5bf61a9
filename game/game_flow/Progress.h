#pragma once
// The player's progress between runs: named, typed views of keys in the preferences store.
// Nothing is cached; every read goes to the store and every write goes to it at once.
#include <string>
#include <string_view>

namespace game {

// Counters are kept as decimal text ("0", "25"); numbers are written and read the same way
// whatever the system's locale.
double ReadCounter(std::string_view key, double def);
void WriteCounter(std::string_view key, double value);
std::string FormatCounter(double value);

class GlobalParameters {
public:
    static int LevelNumber();
    static void SetLevelNumber(int v);
    static int LevelNumberTutorial();
    static void SetLevelNumberTutorial(int v);
    static int SkinID();
    static void SetSkinID(int v);
    static double DoubleLevelNumber();
    static void SetDoubleLevelNumber(double v);
    // Addresses the key of the current main level, so it follows LevelNumber.
    static int AttemptCount();
    static void SetAttemptCount(int v);
    static std::string AttemptKey();
};

class Stats {
public:
    static double PlaysCount();
    static void SetPlaysCount(double v);
    static double WinCount();
    static void SetWinCount(double v);
    static double WinCountSinceLastUnlock();
    static void SetWinCountSinceLastUnlock(double v);
};

// The reward of the level being played; a new one at every level start.
class RewardInGame {
public:
    int coinsCount = 0;
    int keyCount = 0;
    void Complete() const;
};

class Economy {
public:
    static double CoinsCount();
    static void SetCoinsCount(double v);
    static double KeysCount();
    static void SetKeysCount(double v);
};

}  // namespace game
