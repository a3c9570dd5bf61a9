#include "game/skins/UnlockManager.h"

#include <cmath>

#include "game/game_flow/Configs.h"
#include "game/game_flow/Progress.h"
#include "game/services/VantrelIntegration.h"
#include "game/skins/SkinHandlers.h"

namespace game {

UnlockManager* UnlockManager::Instance = nullptr;

// ---------------------------------------------------------------- progression

const UnlockSkinData* UnlockManager::GetNextLocked() {
    Stats::SetWinCountSinceLastUnlock(Stats::WinCountSinceLastUnlock() + 1);
    auto locked = ConfigHandler::Unlock()->GetLockedSkins();
    return locked.empty() ? nullptr : locked.front();
}

void UnlockManager::OpenAndInitUnlockPopup(const UnlockSkinData* data, Callback onClose) {
    if (!data) {
        if (onClose) onClose();
        return;
    }
    // Set once the popup is up: from then on its own closing runs `onClose`. The screen calls
    // the close action given to it only when it could not show the popup.
    auto shown = std::make_shared<bool>(false);
    auto withoutPopup = [data, onClose, shown] {
        if (*shown) return;
        UnlockSkin(*data);
        if (onClose) onClose();
    };
    if (!GameScreen::Instance) {
        withoutPopup();
        return;
    }
    auto onOpened = [data, onClose, shown](UnlockPopup* popup) {
        *shown = true;
        double wins = Stats::WinCountSinceLastUnlock();  // before an unlock resets it
        UnlockSkin(*data);
        popup->Init(*data, onClose, wins);
    };
    // The long form only for its close action on failure; the taps on the dimmed area stay off.
    GameScreen::Instance->OpenPopup<UnlockPopup>("UnlockPopup", onOpened, withoutPopup, true, false, false);
}

bool UnlockManager::UnlockSkin(const UnlockSkinData& data) {
    if (Stats::WinCountSinceLastUnlock() < data.levelsToUnlock) return false;
    if (SkinHandler* handler = HandlerOf(data.SkinType)) {
        handler->Unlock(&data, nullptr);
    } else {
        // No handler of its kind in the scene: the skin is still earned, and selected by the
        // handler of a later scene if nothing else is.
        Log::Warning("no skin handler for \"" + data.ID + "\"; unlocked without selecting it");
        data.SetIsLocked(false);
    }
    if (VantrelIntegration::instance) VantrelIntegration::instance->RaiseUnlockEvent(data.ID, ChangeCondition::milestone);
    ResetProgress();
    return true;
}

void UnlockManager::ResetProgress() { Stats::SetWinCountSinceLastUnlock(0); }

// ---------------------------------------------------------------- popup

void UnlockPopup::Init(const UnlockSkinData& data, Callback callback, double winCount) {
    UpdateIcon(SkinPictures::Find(data.sprite), SkinPictures::Find(data.spriteBackground));
    float progress = CalculateProgress(data, winCount);
    if (_progressVisualizer) _progressVisualizer->UpdateFilling(progress);
    if (_text) _text->text = ConvertToPercentage(progress);
    if (callback) onClose.AddListener([callback] { callback(); });
}

void UnlockPopup::UpdateIcon(std::shared_ptr<Sprite> main, std::shared_ptr<Sprite> background) {
    if (main && _icon) _icon->sprite = std::move(main);
    if (background && _background) _background->sprite = std::move(background);
}

float UnlockPopup::CalculateProgress(const UnlockSkinData& data, double winCount) {
    if (data.levelsToUnlock <= 0) return 1.f;  // unlocked by the first win that gets there
    return Mathf::Clamp01(static_cast<float>(winCount) / static_cast<float>(data.levelsToUnlock));
}

std::string UnlockPopup::ConvertToPercentage(float value) {
    if (!std::isfinite(value)) value = 0.f;
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return std::to_string(static_cast<long long>(std::nearbyint(static_cast<double>(value) * 100.0))) + "%";
}

void UnlockPopup::OnStart() { StartRoutine(CloseLater()); }

Routine UnlockPopup::CloseLater() {
    co_await RealSeconds{_exitTime};
    Close();
}

}  // namespace game
