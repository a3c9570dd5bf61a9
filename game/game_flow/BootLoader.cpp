#include "game/game_flow/BootLoader.h"

#include <algorithm>
#include <cmath>

#include "engine/store/Prefs.h"
#include "game/ui/GamePopups.h"

namespace game {

MainLoader* MainLoader::Instance = nullptr;

void MainLoader::OnFirstFrame() {
    ShowProgress(0.f);  // an empty bar while the player reads the terms
    if (Prefs::GetInt(kLicenseKey, 0) != 0) {
        StartLoading();
        return;
    }
    if (!GameScreen::Instance) {
        // Without a screen the terms cannot be shown; a player left on a frozen boot screen
        // could do nothing at all, so the game loads as it would without the terms popup.
        Log::Error("MainLoader: the boot scene has no GameScreen to show the terms on; loading the game");
        StartLoading();
        return;
    }
    Ref<MainLoader> self(this);
    GameScreen::Instance->OpenPopup<LicensePopup>(
        "LicensePopup", [](LicensePopup*) {},
        [self] {
            if (self) self->StartLoading();
        },
        true, false, false);
}

void MainLoader::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MainLoader::StartLoading() {
    if (_loading) return;
    _loading = true;
    StartRoutine(Loading());
}

Routine MainLoader::Loading() {
    _operation = Engine::Current().LoadSceneAsync(kGameSceneIndex);
    // The game scene comes up only when this routine lets it, after it saw the load finish.
    _operation->allowSceneActivation = false;
    while (true) {
        if (_operation->isDone) {
            // The bar fills before the game comes up: a frame at 100% first. The load's own
            // progress stops at 0.9 until the scene is let in.
            ShowProgress(1.f);
            co_await NextFrame{};
            _operation->allowSceneActivation = true;
            co_return;
        }
        ShowProgress(_operation->progress);
        co_await NextFrame{};
    }
}

void MainLoader::ShowProgress(float progress) {
    if (fillBar) fillBar->fillAmount = std::clamp(progress, 0.f, 1.f);
    const std::string text = PercentText(progress);
    for (auto& t : percents)
        if (t) t->text = text;
}

std::string MainLoader::PercentText(float progress) {
    return std::to_string(std::lround(static_cast<double>(progress) * 100.0)) + "%";
}

}  // namespace game
