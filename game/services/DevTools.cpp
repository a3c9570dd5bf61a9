/*
 * Gives testers a debug window, a god mode and screenshots. The master switch is held per engine
 * and read by GodMode and the screenshot key; the window writes the god mode flag into the main
 * configuration, where GodMode reads it back. The window raises Enabled and Disabled as it opens
 * and closes, and its handle follows these to show itself, while clicks on the handle open and
 * close the window. TakeScreenshot writes no file itself: it asks for a capture, which is saved
 * once the frame is drawn.
 */
#include "game/services/DevTools.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/RenderModule.h"
#include "engine/ui/Canvas.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/Progress.h"

namespace game {

namespace {
PerEngine<bool>& DevToolsFlag() {
    static PerEngine<bool> flag;
    return flag;
}
}  // namespace

bool DevTools::Enabled() { return DevToolsFlag().Get(); }
void DevTools::SetEnabled(bool enabled) { DevToolsFlag().Get() = enabled; }
bool DevTools::GodMode() {
    GameConfig* main = ConfigHandler::Main();
    // Both the switch and the configured flag are needed, so a flag left on has no effect while
    // the tools are disabled.
    return Enabled() && main && main->player.godMode;
}

// ---------------------------------------------------------------- debug window

void DebugWindow::OnCreate() {
    if (_disableOnAwake) gameObject().SetActive(false);
}

void DebugWindow::OnEnable() {
    // Only shows the current setting, so it must not count as a change made by the tester.
    if (_godModeToggle && ConfigHandler::Main()) _godModeToggle->SetIsOnWithoutNotify(ConfigHandler::Main()->player.godMode);
    if (_restartButton) _restartButton->onClick.AddListener([] { Engine::Current().LoadScene(0); });
    if (_nextLevelButton)
        _nextLevelButton->onClick.AddListener([] {
            if (GameLogic::Instance) GameLogic::Instance->NextLevel();
        });
    // The listener tests this Ref, so a toggle that changes after the window is gone does nothing.
    Ref<DebugWindow> self(this);
    if (_godModeToggle)
        _godModeToggle->onValueChanged.AddListener([self](bool value) {
            if (self) self->ToggleGodMode(value);
        });
    Enabled.Raise();
}

void DebugWindow::OnDisable() {
    // Undoes the additions of OnEnable; without it, a window opened three times would answer one
    // click three times. This also removes run-time listeners that other code put on these
    // controls.
    if (_restartButton) _restartButton->onClick.RemoveAllListeners();
    if (_nextLevelButton) _nextLevelButton->onClick.RemoveAllListeners();
    if (_godModeToggle) _godModeToggle->onValueChanged.RemoveAllListeners();
    Disabled.Raise();
}

void DebugWindow::ToggleGodMode(bool value) {
    if (GameConfig* main = ConfigHandler::Main()) main->player.godMode = value;
}

void DebugWindow::IncreaseScore(int amount) { Economy::SetCoinsCount(Economy::CoinsCount() + amount); }

void DebugWindowHandle::OnFirstFrame() {
    DebugWindow* window = _window.Get();
    // The window may have opened or closed before the subscriptions below exist, so its present
    // state is read once first.
    Show(window && window->gameObject().activeSelf());
    if (!window) return;
    _subs.Add(window->Enabled.Subscribe([this] { Show(true); }));
    _subs.Add(window->Disabled.Subscribe([this] { Show(false); }));
}

void DebugWindowHandle::Show(bool visible) {
    // Hidden, the handle still takes taps: only a transparent group, never blocking off.
    if (_canvasGroup) _canvasGroup->alpha = visible ? 1.f : 0.f;
}

void DebugWindowHandle::OnPointerClick(const PointerEvent& click) {
    DebugWindow* window = _window.Get();
    if (!window) return;
    // One click closes an open window, while opening it takes a run of at least
    // _countOfClicksToActivate clicks.
    if (window->gameObject().activeSelf())
        window->gameObject().SetActive(false);
    else if (click.clickCount >= _countOfClicksToActivate)
        window->gameObject().SetActive(true);
}

void RestartLevel::OnFirstFrame() {
    if (Button* button = gameObject().Get<Button>()) button->onClick.AddListener([] { Engine::Current().LoadScene(0); });
}

// ---------------------------------------------------------------- screenshots

namespace {

// Gathers only objects that are active themselves, because CaptureWithout switches each gathered
// one back on and would otherwise reveal something that was hidden before the shot.
void CollectTagged(Transform& t, std::vector<Ref<GameObject>>& out) {
    GameObject& go = t.gameObject();
    if (!go.activeSelf()) return;  // hidden already, and so is all below it
    // Hiding a tagged object hides its children too, so the walk stops here.
    if (go.CompareTag(DeveloperTools::TagToIgnore)) {
        out.emplace_back(&go);
        return;
    }
    for (int i = 0; i < t.childCount(); ++i) CollectTagged(*t.GetChild(i), out);
}

// Asks for a capture of the frame being drawn; the file is written, and its write checked,
// when the frame is.
void CaptureFrame(const std::string& path) {
    RenderModule* render = RenderModule::Current();
    if (!render) {
        Log::Error("Screen capture failed: nothing draws the screen to write " + path);
        return;
    }
    CaptureRequest request;
    request.time = Engine::Current().clock().time;
    // The path is captured by copy because the callback runs after this function has returned.
    request.onCaptured = [path](const RenderTarget& target) {
        std::string error;
        if (!target.SavePng(path, &error)) Log::Error("Screen capture failed: " + path + (error.empty() ? "" : ": " + error));
    };
    render->RequestCapture(std::move(request));
}

// Both arguments are taken by value: the routine resumes after its caller has returned, when
// references to the caller's locals would dangle.
Routine CaptureWithout(std::vector<Ref<GameObject>> hidden, std::string path) {
    for (Ref<GameObject>& go : hidden)
        if (go) go->SetActive(false);
    CaptureFrame(path);
    // The objects must stay hidden until the frame is drawn; switching them back on sooner would
    // put them in the picture.
    co_await EndOfFrame{};
    // Each Ref is tested again, since an object may have been destroyed during the wait.
    for (Ref<GameObject>& go : hidden)
        if (go) go->SetActive(true);
}

}  // namespace

void DeveloperTools::TakeScreenshot(bool exceptions) {
    const std::string path = GetScreenshotPath() + "/" + GetScreenshotName();
    GameLogic* host = GameLogic::Instance;
    // Hiding needs an active host to run the routine that shows the objects again; without one, or
    // with exceptions set, the frame is captured as it stands.
    if (exceptions || !host || !host->gameObject().activeInHierarchy()) {
        CaptureFrame(path);
    } else {
        std::vector<Ref<GameObject>> hidden;
        Engine& engine = Engine::Current();
        for (Scene* scene : {&engine.ActiveScene(), &engine.PersistentScene()})
            for (Transform* root : scene->Roots()) CollectTagged(*root, hidden);
        host->StartRoutine(CaptureWithout(std::move(hidden), path));
    }
    // Logged when the capture is asked for; a failure is reported by its own error.
    Log::Warning("Screen capture: " + path);
}

std::string DeveloperTools::GetScreenshotName() {
    const double now = Time::Now().seconds;
    const std::time_t whole = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&whole, &tm);  // the date already is local wall time
    // The fraction of the second in milliseconds: .25 gives 250, which the four-digit format
    // prints as 0250.
    const int ms = static_cast<int>((now - static_cast<double>(whole)) * 1000.0);
    char name[64];
    std::snprintf(name, sizeof name, "Screen%04d_%02d_%02d_%02d_%02d_%02d_%04d.png", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return name;
}

std::string DeveloperTools::GetScreenshotPath() { return Application::persistentDataPath(); }

void ScreenshotKey::OnFrame() {
    if (DevTools::Enabled() && Input::GetKeyDown("F12")) DeveloperTools::TakeScreenshot(false);
}

// ---------------------------------------------------------------- utilities

SysUtils* SysUtils::Instance = nullptr;

float SysUtils::GetFloatValueProportionatelyTargetScreenWidth(float _curVal) {
    // Scales in proportion to the width: on a screen twice as wide as targetWidth, 10 becomes 20.
    return _curVal * static_cast<float>(Canvas::ScreenSize().width) / targetWidth;
}

float SysUtils::GetFloatValueProportionatelyTargetScreenHeight(float _curVal) {
    return _curVal * static_cast<float>(Canvas::ScreenSize().height) / targetHeight;
}

}  // namespace game
