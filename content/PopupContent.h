#pragma once
// The game's popups as templates (start, pause, settings, win, lose, terms, unlock, store), in
// the look they share with the boot screen and the game screen's interface (PopupLook.h).
//
// Every popup is a rounded card ("Window") that scales in with a slight overshoot and fades,
// played by an animator on the popup's root through an AnimatorRoot ("Open" and "Close").
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "content/PopupLook.h"
#include "game/camera/Commands.h"

namespace content {

// The popups the game opens by name; each is a template of that name.
inline constexpr const char* kPopupNames[] = {"StartGamePopup", "PausePopup",   "SettingsPopup", "WinPopup",
                                              "LosePopup",      "LicensePopup", "UnlockPopup",   "StorePopup"};
// The terms-of-use page the terms popup links to.
inline constexpr const char* kTermsOfUseUrl = "https://liftload.app/terms";

// Presses the main button of what the screen shows, as a click on it would: the top popup's
// (PLAY, CONTINUE, TRY AGAIN, ACCEPT; a popup without one, or one already closing, takes no
// press), or with no popup open the launch button while it shows. Returns whether a button
// was pressed.
bool PressMainButton();

// The Return key's command.
class MainButtonCommand : public game::ICommand {
public:
    void Execute() override { PressMainButton(); }
};

// Registers every popup template once per engine.
void RegisterPopupTemplates(engine::Engine& engine);

// The win popup's stars for a flight that set off with `shipments` pieces of cargo and still
// had `delivered` of them on board at the win: three when none was lost, two when one was,
// one when more were.
int FlightStars(int shipments, int delivered);

// Counts the cargo on board when a level starts and again at its win, for the win popup's
// stars. The game keeps no such count; this is the content's own. A piece counts as on board
// while its hips are still on the rocket's shelves, so a crate that fell a moment before the
// win, and has not reached the bottom yet, counts as lost.
class FlightTally : public engine::Behaviour {
public:
    static FlightTally* Instance;
    int shipments = 0;  // on board when the level started
    int delivered = 0;  // on board at the win
    int Stars() const { return FlightStars(shipments, delivered); }
    static int CountOnBoard();

    void OnCreate() override { Instance = this; }
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    engine::SubscriptionBag _subs;
};

}  // namespace content
