/*
 * Builds the game's concrete dialogs on Popup and WindowObject. A popup fills two hooks: OnAwake
 * runs at creation, and OnStart runs on the first frame, after the root has been told to show.
 * TimedClosePopup adds a wait in real time that ends in the ordinary Close, so listeners and the
 * screen's stack are served as after a tap. The windows are switched on and off in place by
 * WindowObject, while StartGameButton is no dialog at all and drives its own root provider.
 */
#pragma once
// The popups around a level: start, pause, settings, win, lose, terms; the launch button; and
// the popups and windows kept available for content (chest, bonus level, step complete, fail
// and win windows). Buttons are bound by the content builder to the operations below.
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/common/GameEventsHolder.h"
#include "game/game_flow/Progress.h"
#include "game/ui/Popup.h"

namespace game {

class StartGamePopup : public Popup {
public:
    void OpenSettings();

protected:
    // Both hooks are pure virtual in Popup, so a popup with nothing to prepare must still define
    // them.
    void OnAwake() override {}
    void OnStart() override {}
};

class PausePopup : public Popup {
public:
    Ref<Text> _coinsCountText;
    void Resume();
    void Home();

protected:
    void OnAwake() override {}
    void OnStart() override;
};

class SettingsPopup : public Popup {
public:
    static constexpr const char* BuildVersionPrefix = "Build version: ";
    static constexpr const char* BundleVersionPrefix = "Bundle version: ";
    Ref<Toggle> _soundToggle, _musicToggle;
    Ref<Text> _scoreText, _buildVersionText, _bundleVersionText;

    void UpdateVersions();
    void UpdateScore();
    void UpdateSound();
    void UpdateMusic();
    void SetSound(bool value);
    void SetMusic(bool value);

protected:
    void OnAwake() override { UpdateVersions(); }
    // Runs after the root's Enable, so a root that shows at once is already visible when these
    // three are called.
    void OnStart() override {
        UpdateScore();
        UpdateSound();
        UpdateMusic();
    }
};

// Win and lose popups may close by themselves after a while of real time.
class TimedClosePopup : public Popup {
public:
    // LosePopup reads this once in OnStart, so it must be set before the popup's first frame;
    // later changes start no timer.
    bool _needExitTime = false;
    float _exitTime = 2.f;

protected:
    void StartTimedClose() { StartRoutine(CloseLater()); }

private:
    Routine CloseLater() {
        co_await RealSeconds{_exitTime};
        // Close returns early when the popup is already closing, so a timer that runs out during a
        // tap's hide does nothing more.
        Close();
    }
};

class WinPopup : public TimedClosePopup {
public:
    Ref<Text> _cointsCount;
    void Initialize(const RewardInGame& reward);
    void UpdateScore(int amount);
    // Refers to the popup's own member, so copy it if it is needed after the popup is destroyed.
    const RewardInGame& Reward() const { return _reward; }

protected:
    void OnAwake() override {}
    void OnStart() override {}

private:
    RewardInGame _reward;
};

class LosePopup : public TimedClosePopup {
protected:
    void OnAwake() override {}
    void OnStart() override {
        if (_needExitTime) StartTimedClose();
    }
};

class LicensePopup : public Popup {
public:
    std::string URL;
    void OpenURL();
    void Accept();
    void Exit();

protected:
    void OnAwake() override {}
    void OnStart() override {}
};

class ChestPopup : public Popup {
public:
    Ref<Text> _keyCountText, _coinsCountText, _addKeysCountText;
    Ref<GameObject> _nextButton, _adsButton;
    double startKeysCount = 0;
    void HandleChest() {}
    void UpdateCOunter() {}
    void ADSAddKey() { Log::Info("Invoke ADS"); }

protected:
    void OnAwake() override {}
    void OnStart() override;
};

class BonusLevelPopup : public Popup {
public:
    void Initialize(Callback endAction) { _endClickAction = std::move(endAction); }
    void SetSpecialLevel() {
        Log::Info("This ADS Invoke");
        Close();
    }
    void NoThanks() {
        // Runs before Close takes the popup off its screen's stack.
        if (_endClickAction) _endClickAction();
        Close();
    }

protected:
    void OnAwake() override {}
    void OnStart() override {}

private:
    Callback _endClickAction;
};

struct StagesContainer {
    Ref<GameObject> ico, tick;
    Ref<Image> icoImage;
    // The sprite is assigned whatever the state, so passing null with true clears the icon's
    // picture instead of keeping the old one.
    void SetActive(bool state, std::shared_ptr<Sprite> sprite) {
        if (ico) ico->SetActive(state);
        if (tick) tick->SetActive(state);
        if (icoImage) icoImage->sprite = std::move(sprite);
    }
};

class Popup_Step_Complete : public Popup {
public:
    Callback EndAction;
    std::vector<StagesContainer> stagesIco;
    Ref<Image> sp;
    Ref<GameObject> text1, text2, text3;
    void Initialize(Callback endAction, int stageNumber);
    void Click();

protected:
    void OnAwake() override {}
    void OnStart() override {}
};

class FailWindow : public WindowObject {
public:
    Ref<Text> _stage;
    Ref<GameObject> _cont, _lose;
    void Initialize();
    void RestartLevel();
    void WatchADAndContinue() { Log::Error("Invoke ADS"); }
};

class WInWindow : public WindowObject {
public:
    RewardInGame Reward;
    Ref<GameObject> doubleRew;
    Ref<Text> levelNumber, CointsCount;
    void Initialize(const RewardInGame& reward);
    void DoubleReward() { Log::Info("Invoke ADS"); }
};

// The launch control of the preparation phase.
class StartGameButton : public Behaviour {
public:
    std::shared_ptr<RootProviderBase> _rootProvider;
    Ref<Button> _button;

    void OnCreate() override {
        // Starts hidden without a fade, whatever the scene left on; Enable brings it up.
        if (_rootProvider) _rootProvider->DisableInstantly();
    }
    void OnEnable() override;
    void OnDisable() override { _click.Disconnect(); }
    void OnDestroy() override {
        // The provider's fade refers back to the provider, so it is stopped before the owner lets
        // go of it.
        if (_rootProvider) _rootProvider->Cancel();
    }
    void Enable() {
        if (_rootProvider) _rootProvider->Enable();
    }
    void Disable() {
        if (_rootProvider) _rootProvider->Disable();
    }
    void StartGame();

private:
    Connection _click;
};

}  // namespace game
