#pragma once
// Tools for developers and testers: a hidden debug window (restart, next level, god mode,
// coins) opened by quick repeated taps on a hidden handle, a restart button, screenshots, and
// two small utilities. The program builds the window and its handle only when it runs with
// --dev-tools, and god mode acts only then: a player's game never meets any of it.
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Toggle.h"
#include "game/common/Common.h"

namespace game {

namespace DevTools {
// Set by the program from --dev-tools, for the run of the current engine (off by default).
bool Enabled();
void SetEnabled(bool enabled);
// God mode as gameplay reads it: switched on (in the debug window or the main configuration)
// and the developer tools enabled. Nothing of it is stored.
bool GodMode();
}  // namespace DevTools

class DebugWindow : public Behaviour {
public:
    Ref<Button> _restartButton, _nextLevelButton;  // the debug window's builder sets them
    Ref<Toggle> _godModeToggle;
    bool _disableOnAwake = true;
    Event<> Enabled, Disabled;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void ToggleGodMode(bool value);
    void IncreaseScore(int amount);
};

class DebugWindowHandle : public Behaviour, public PointerClickHandler {
public:
    Ref<DebugWindow> _window;  // the debug window's builder sets it
    int _countOfClicksToActivate = 3;

    // Its look's transparency group, on its own object or the first below it: a group at 0 takes
    // no touches, so the hit area that stays clickable while hidden sits above the look.
    void OnCreate() override { _canvasGroup = gameObject().GetInChildren<CanvasGroup>(true); }
    void OnFirstFrame() override;
    void OnDestroy() override { _subs.Clear(); }
    void OnPointerClick(const PointerEvent& click) override;

private:
    void Show(bool visible);
    Ref<CanvasGroup> _canvasGroup;
    SubscriptionBag _subs;
};

// On a button: its click reloads the boot scene.
class RestartLevel : public Behaviour {
public:
    void OnFirstFrame() override;
};

class DeveloperTools {
public:
    static constexpr const char* TagToIgnore = "IgnoreForScreenshot";
    // Writes a PNG of the frame being drawn into the data directory. With `exceptions` the
    // frame is taken as it is; otherwise the objects tagged TagToIgnore are left out of it.
    static void TakeScreenshot(bool exceptions);
    // "Screen" and the local date and time, e.g. Screen2024_03_09_14_05_07_0042.png.
    static std::string GetScreenshotName();
    static std::string GetScreenshotPath();
};

// Under --dev-tools, F12 takes a screenshot (the game scene's and the boot scene's builders
// add it).
class ScreenshotKey : public Behaviour {
public:
    void OnFrame() override;
};

class SysUtils : public Behaviour {
public:
    static SysUtils* Instance;
    static constexpr float targetWidth = 1080.f, targetHeight = 1920.f;

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    // A design-resolution length scaled to the screen: value x screen size / design size.
    static float GetFloatValueProportionatelyTargetScreenWidth(float _curVal);
    static float GetFloatValueProportionatelyTargetScreenHeight(float _curVal);
};

// A key and a list to raise for it; nothing reads the key or raises the list.
class KeyListener : public Behaviour {
public:
    std::string _key;
    EventList<> _onPressed;
};

}  // namespace game
