#pragma once
// Wins earn skins. The unlock configuration lists the skins of both kinds in one order; the
// first one still locked is the next reward. Every won level counts towards it, and after each
// win the unlock popup shows that reward's icon and how far the count has come. The win that
// reaches the reward's levelsToUnlock unlocks it: it becomes the selected skin of its kind, the
// publisher hears of it, and the count starts again from zero.
#include <memory>
#include <string>

#include "engine/ui/Text.h"
#include "game/common/Common.h"
#include "game/skins/VisualData.h"
#include "game/ui/Popup.h"
#include "game/ui/ProgressVisualizers.h"

namespace game {

class UnlockManager : public Behaviour {
public:
    static UnlockManager* Instance;

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // Counts one more win (also when nothing is left to unlock), then the next reward, or none.
    // The game controller calls it once per won level.
    const UnlockSkinData* GetNextLocked();

    // Shows "UnlockPopup" for `data`, which cannot be closed by tapping the dimmed area; it closes
    // itself and then runs `onClose`. A win that reaches the count unlocks as the popup opens.
    // Without a popup to show (no template, no screen) the unlock still happens and `onClose`
    // runs at once, so the flow goes on to the win popup.
    void OpenAndInitUnlockPopup(const UnlockSkinData* data, Callback onClose);

private:
    // Unlocks, reports and resets the count when it has reached the skin's levelsToUnlock. The
    // reset happens right here: were it left to the popup's closing, a game ended while the
    // popup is up would keep the full count and hand out the next skin on the next win.
    static bool UnlockSkin(const UnlockSkinData& data);
    static void ResetProgress();
};

class UnlockPopup : public Popup {
public:
    float _exitTime = 2.f;                              // real seconds until it closes itself
    Ref<Image> _icon;                                   // the template's builder sets these four
    Ref<Image> _background;
    Ref<ProgressVisualizerBase> _progressVisualizer;
    Ref<Text> _text;

    // Shows `data`'s icon and the progress of `winCount` wins towards it; `callback` runs when
    // the popup closes. The count is passed in because an unlocking win has already reset the
    // stored one: it shows the count that unlocked (100 %).
    void Init(const UnlockSkinData& data, Callback callback, double winCount);
    // Pictures left out keep the template's.
    void UpdateIcon(std::shared_ptr<Sprite> main, std::shared_ptr<Sprite> background);

    // winCount / levelsToUnlock, within [0, 1]; a skin that needs no wins is full.
    static float CalculateProgress(const UnlockSkinData& data, double winCount);
    // A whole percentage, halves to the even neighbour (0.125 -> "12%").
    static std::string ConvertToPercentage(float value);

protected:
    void OnAwake() override {}
    // Closes itself after `_exitTime` seconds of real time, so a paused game still moves on.
    void OnStart() override;

private:
    Routine CloseLater();
};

}  // namespace game
