#pragma once
// The autoplay bot: plays the game through the same input path as a finger. Each frame it
// reads the game's state to decide, then acts only by feeding pointer events (down, a move,
// up) at the screen point of the element it wants: the terms' accept button, the start
// popup's PLAY, the cargo's handles (each shipment's chest or grip nudged into place and a
// passenger's hand raised, dragged down, along and up like a finger; or none, or random ones,
// as its options say), LAUNCH while the
// preparation lasts, the minigame when the arrow is over the
// best zone, and the win popup's continue or the lose popup's try again. It never calls a
// game operation, so what it proves about the game a player would meet too.
//
// One line per verdict goes to `out`: `level <LEVELNUM> <win|lose> <game seconds>`, a loss
// followed by its cause (`fuel`, `belts` or `fell`, as the controller recorded it) and a win by
// the fuel left in the tank when the level ended (0 to 1, a full tank holding 1), where
// LEVELNUM is the player's running level number (1 for the first level ever played, up by one
// per win) read when the level starts, and the seconds run from the level's start to its
// verdict. A win that shows the unlock popup first (the next look and how close it is) is told
// by that popup, and a line `unlock <percent> <game time>` follows the verdict, with the
// popup's percentage and the game clock's time when it was seen;
// the popup closes by itself and the win popup follows it. With the store mode on, each
// start popup first opens the store when a look is for sale that the coins pay for: the bot
// picks the cheapest of the two kinds' offers (the passengers' on equal prices), taps its tab
// and the buy button, prints `buy <ID> <price> <coins left>` with the skin's ID, and closes
// the store again (one purchase a visit) before PLAY. After `levels` verdicts the bot
// closes the last verdict's popup, as a player would (that pays a win's reward), then asks the
// engine to quit; with `untilWin`, the first win's verdict is the last, and the bot quits as
// soon as it is told, its popup left open.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "game/cargo/Drag.h"
#include "game/common/LevelState.h"
#include "game/minigame/FuelMinigame.h"
#include "game/skins/StorePopup.h"
#include "game/ui/GamePopups.h"
#include "game/ui/Tutorial.h"

namespace tools {

// How the bot handles the cargo before LAUNCH: places each shipment as a player tidying it
// would, leaves it where the level put it, or drags random handles by random amounts (to see
// what the physics makes of whatever a finger does).
enum class DragMode { Place, None, Random };

struct AutoplayOptions {
    int levels = 1;      // verdicts before quitting, 1 or more
    double skill = 1.0;  // 0..1: 1 taps over the best zone, lower adds a timing lag, 0 never taps
    DragMode drags = DragMode::Place;
    bool untilWin = false;  // quit at the first win's verdict, even before `levels` verdicts
    bool storeBuy = false;  // buys the cheapest look it can afford at each level's start
    // The farthest a random drag moves its handle along each screen axis (metres).
    static constexpr float kRandomDragReach = 0.15f;
};

struct AutoplayVerdict {
    int level = 0;
    bool won = false;
    double seconds = 0.0;
    game::FailCause cause = game::FailCause::Unknown;  // a loss's
    double fuelLeft = 0.0;  // a win's: in the tank when the level ended
};

class AutoplayModule : public engine::EngineModule {
public:
    // `seed` feeds the bot's own generator (the game's shared one is left untouched, so the bot
    // draws nothing from the game's sequence); `out` receives each verdict line without the
    // newline (stdout when empty).
    AutoplayModule(AutoplayOptions options, uint64_t seed, std::function<void(const std::string&)> out = {});

    void PollInput(engine::Input& input) override;

    const std::vector<AutoplayVerdict>& Verdicts() const { return _verdicts; }
    // The longest lag the bot's finger may add to a tap at skill 0+ (seconds); at skill s the
    // lag is drawn from [0, (1 - s) * this).
    static constexpr double kMaxTapLag = 0.6;

private:
    enum class Target { None, Accept, Play, Launch, Continue, Retry, Minigame, Store, StoreBuy };
    void WatchLevel(double now);
    bool PlanButtonPress(double now);
    // The store's next control: the tab of the cheapest look the coins pay for, its buy button,
    // or the close button once bought (or with nothing to buy).
    const void* PlanStore(game::StorePopup& store, engine::Vector2& at, Target& target);
    void PlanMinigameTap(double now);
    void Press(engine::Input& input, engine::Vector2 screen);
    // The cargo's drags for the level being prepared, once per level; false when there are none
    // (left) to make.
    bool PlanDrags(double now);
    void PlanRandomDrags(const game::RagdollHandler& ragdoll);
    void FeedStroke(engine::Input& input);
    // True while a tutorial prompt is up and the bot, as a person reading it, holds its finger.
    bool ReadingTutorial(double now);
    game::StartGameButton* Launch();
    game::FuelMinigame* Minigame();

    AutoplayOptions _options;
    engine::RandomGenerator _random;
    std::function<void(const std::string&)> _out;
    std::vector<AutoplayVerdict> _verdicts;

    // Level watching.
    bool _wasStarted = false;
    double _startTime = 0.0, _endTime = 0.0;
    double _fuelAtEnd = 0.0;
    int _levelNumber = 0;
    bool _awaitingVerdict = false;

    // A press in progress: the finger went down last frame and lifts this frame.
    bool _fingerDown = false;
    engine::Vector2 _fingerAt{0.f};
    // A press decided on but not yet made (a button settles, a tap lags).
    bool _pending = false;
    double _pendingAt = 0.0;
    engine::Vector2 _pendingPoint{0.f};
    Target _pendingTarget = Target::None;
    // A control first seen pressable: pressed once it has stayed so a moment, as a person waits
    // for a popup to finish opening.
    const void* _seenControl = nullptr;
    double _seenAt = 0.0;
    // The arrow's angle last frame, to tell where it is heading.
    float _lastAngle = 0.f;
    bool _haveAngle = false;
    // Drags of the cargo: each a finger down on a handle, moved over some frames to where the
    // handle should go, lifted. Where the finger goes down is read when the drag starts: an
    // earlier drag may have moved the body.
    struct Stroke {
        engine::Ref<game::DragElement> element;
        engine::Vector3 target{0.f};
        engine::Vector2 from{0.f}, to{0.f};
    };
    bool BeginStroke(Stroke& stroke) const;
    std::vector<Stroke> _strokes;
    size_t _strokeIndex = 0;
    int _strokeFrame = -1;  // -1: no stroke under way
    double _draggedLevelStart = -1.0;  // the level whose cargo was placed
    engine::Ref<game::StartGameButton> _launch;
    engine::Ref<game::FuelMinigame> _minigame;
    engine::Ref<game::Tutorial> _tutorial;
    double _lookForTutorialUntil = -1.0;  // a tutorial is placed within moments of a level start
    double _tutorialShownAt = -1.0;       // when its prompt had faded in and paused the game
    engine::Ref<game::Popup> _verdictPopup;  // the last verdict's popup
    engine::Ref<game::Popup> _storeVisitedFrom;  // the start popup whose store visit is made
    const game::UnlockableItemData* _offer = nullptr;   // the look the buy button about to be pressed sells
    const game::UnlockableItemData* _buying = nullptr;  // the look whose buy button was pressed
    bool _bought = false;  // this visit's purchase is made
    bool _awaitingWinPopup = false;  // a win told by the unlock popup: the win popup still to come
    bool _finishing = false;  // the last verdict is in; its popup still to close
    bool _quit = false;
};

}  // namespace tools
