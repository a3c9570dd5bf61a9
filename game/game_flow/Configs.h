#pragma once
// The five configuration assets of the game and the shortcuts to them.
#include <string>
#include <vector>

#include "game/belts/BeltParameters.h"
#include "game/camera/GameViewParameters.h"
#include "game/flight/FlightParameters.h"
#include "game/common/ObjectConfig.h"
#include "game/minigame/FuelMinigameParameters.h"
#include "game/rocket/RocketPreferences.h"
#include "game/skins/VisualData.h"

namespace game {

enum class ControlType { Taps = 0, LeftRigthSwipe = 1, UpDownSwipe = 2, SwipeTorsion = 3 };

struct PlayerParameters {
    bool godMode = false;
    template <class V>
    void Fields(V& v) {
        v("godMode", godMode);
    }
};

struct VibrationParameters {
    bool enabled = true;
    int64_t duration = 20;  // kept for the data; the game does not read it
    template <class V>
    void Fields(V& v) {
        v("enabled", enabled);
        v("duration", duration);
    }
};

struct ControlParameters {
    float sensetivity = 1.f;
    ControlType type = ControlType::Taps;
    template <class V>
    void Fields(V& v) {
        v("sensetivity", sensetivity);
        v("type", type);
    }
};

class GameConfig : public ObjectConfig {
public:
    static constexpr const char* ShortName = "GameConfig";
    static constexpr const char* FullName = "Main.Configuration.GameConfig";

    int targetFrameRate = 60;
    PlayerParameters player;
    RocketPreferences rocket;
    VibrationParameters vibration;
    ControlParameters control;
    FuelMinigameParameters fuelMinigame;
    GravityParameters gravity;
    CameraShakeParameters cameraShake;

    template <class V>
    void Fields(V& v) {
        v("targetFrameRate", targetFrameRate);
        v("gravity", gravity);
        v("cameraShake", cameraShake);
        v("player", player);
        v("rocket", rocket);
        v("vibration", vibration);
        v("control", control);
        v("fuelMinigame", fuelMinigame);
    }
};

// One level: what to build and how many good minigame hits win it.
class LevelInfo : public ObjectConfig {
public:
    static constexpr const char* ShortName = "LevelInfo";
    static constexpr const char* FullName = "Main.Levels.LevelInfo";

    bool isTutorial = false;
    int hitsToWin = 8;
    std::string rocket;                  // the rocket's template
    std::vector<std::string> shipments;  // the cargo's templates, in placement order
    // Templates built onto the rocket with the level, in the rocket's frame: its obstacles and
    // soft parts. Empty for a bare rocket.
    std::vector<std::string> rocketParts;
    AssetRef<BeltParameters> beltParameters;
    // The minigame's zones for this level; empty: the main configuration's.
    FuelMinigameBarParameters minigameBar;
    int rewardCoins = 0;                 // paid when the win popup closes
    int rewardKeys = 0;
    // The level's sky and fog, shown when the level is prepared; a level asset without one
    // gets the defaults (the sky's colours left as they are, no fog).
    GameViewParameters view;

    template <class V>
    void Fields(V& v) {
        v("isTutorial", isTutorial);
        v("hitsToWin", hitsToWin);
        v("rocket", rocket);
        v("shipments", shipments);
        v("rocketParts", rocketParts);
        v("beltParameters", beltParameters);
        v("minigameBar", minigameBar);
        v("rewardCoins", rewardCoins);
        v("rewardKeys", rewardKeys);
        v("view", view);
    }
};

class LevelsConfig : public ObjectConfig {
public:
    static constexpr const char* ShortName = "LevelsConfig";
    static constexpr const char* FullName = "Main.Configuration.LevelsConfig";

    bool randomLevel = false;
    std::vector<AssetRef<LevelInfo>> main;
    std::vector<AssetRef<LevelInfo>> tutorial;

    template <class V>
    void Fields(V& v) {
        v("randomLevel", randomLevel);
        v("main", main);
        v("tutorial", tutorial);
    }
};

class PopupsConfig : public ObjectConfig {
public:
    static constexpr const char* ShortName = "PopupsConfig";
    static constexpr const char* FullName = "Main.Configuration.PopupsConfig";

    // Popup templates by name; the screen opens a popup by its template's name.
    const std::vector<std::string>& Popups() const { return _popups; }

    template <class V>
    void Fields(V& v) {
        v("Popups", _popups);
    }

private:
    std::vector<std::string> _popups;
};

class VisualConfig : public ObjectConfig {
public:
    static constexpr const char* ShortName = "VisualConfig";
    static constexpr const char* FullName = "Main.Configuration.VisualConfig";

    const std::vector<AssetRef<VisualData>>& AllVisualVatiantsInGame() const { return _allVisualVatiantsInGame; }
    VisualData* SelectedFromStart() const { return _selectedFromStart.Get(); }

    template <class V>
    void Fields(V& v) {
        v("_allVisualVatiantsInGame", _allVisualVatiantsInGame);
        v("_selectedFromStart", _selectedFromStart);
    }

private:
    std::vector<AssetRef<VisualData>> _allVisualVatiantsInGame;
    AssetRef<VisualData> _selectedFromStart;
};

class UnlockConfig : public ObjectConfig {
public:
    static constexpr const char* ShortName = "UnlockConfig";
    static constexpr const char* FullName = "Main.Configuration.UnlockConfig";

    const std::vector<UnlockSkinData>& Skins() const { return _skins; }
    // A new list of the skins still locked, in list order.
    std::vector<const UnlockSkinData*> GetLockedSkins() const;

    template <class V>
    void Fields(V& v) {
        v("Skins", _skins);
    }

private:
    std::vector<UnlockSkinData> _skins;
};

class ConfigHandler {
public:
    static GameConfig* Main() { return ObjectConfig::GetConfig<GameConfig>(); }
    static LevelsConfig* Levels() { return ObjectConfig::GetConfig<LevelsConfig>(); }
    static PopupsConfig* Popups() { return ObjectConfig::GetConfig<PopupsConfig>(); }
    static VisualConfig* Visual() { return ObjectConfig::GetConfig<VisualConfig>(); }
    static UnlockConfig* Unlock() { return ObjectConfig::GetConfig<UnlockConfig>(); }
};

// Registers every asset class and enum name of the game with the loader.
void RegisterGameAssetTypes();

// Loads every configuration once, at start, before any scene runs or any progress is saved,
// so bad data stops the run there with one line instead of a behaviour reading none later.
// Every one is required: the first one that is missing, unreadable or of another class (or a
// LevelsConfig with no main level) throws AssetError "<file>: <what is wrong>".
void CheckConfigs();

}  // namespace game
