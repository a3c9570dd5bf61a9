#include "tools/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/StoreContent.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/Camera.h"
#include "game/camera/CameraHolder.h"
#include "game/cargo/Drag.h"
#include "game/cargo/Shipment.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "game/minigame/FuelMinigame.h"
#include "game/rocket/Rocket.h"
#include "game/skins/UnlockManager.h"
#include "game/ui/GamePopups.h"

namespace tools {

using namespace engine;

namespace {

// How long a control must stay pressable before the bot presses it: long enough for a popup
// to finish opening, short enough to keep runs quick.
constexpr double kSettleSeconds = 0.35;
// A drag of the cargo moves over this many frames (a third of a second), the finger then rests
// while the body catches up, and the body is given a few frames to freeze before the next drag.
constexpr int kStrokeMoveFrames = 20;
constexpr int kStrokeHoldFrames = 15;
constexpr int kStrokeRestFrames = 4;
constexpr int kStrokeReleaseFrame = kStrokeMoveFrames + kStrokeHoldFrames + 1;

// The preparation of a started level: when the cargo is placed and LAUNCH can be pressed.
bool Preparing() {
    const game::GameLogic* logic = game::GameLogic::Instance;
    return logic && logic->_events && logic->_states && logic->Events().IsStarted &&
           dynamic_cast<game::PreparationState*>(logic->States().CurrentState());
}

InputEvent Pointer(InputEvent::Kind kind, Vector2 at) {
    InputEvent e;
    e.kind = kind;
    e.position = at;
    return e;
}

// The screen point of an element's centre, when it is on an enabled canvas.
std::optional<Vector2> ScreenPoint(const GameObject& element) {
    const Canvas* canvas = Canvas::Of(element);
    if (!canvas || !canvas->enabled()) return std::nullopt;
    return canvas->LocalToScreen(element.transform());
}

// Whether a finger at `screen` would land on `element` (or something inside it): nothing
// covers it and it takes pointer input.
bool Reaches(const GameObject& element, Vector2 screen) {
    const GameObject* hit = EventSystem::Raycast(screen);
    return hit && (hit == &element || hit->transform().IsChildOf(element.transform()));
}

// A pressable button called `name` inside `root`, with the point to press it at.
const Button* FindButton(const GameObject& root, std::string_view name, Vector2& at) {
    for (const Button* b : root.GetAllInChildren<Button>()) {
        if (b->gameObject().name != name || !b->IsInteractable() || !b->gameObject().activeInHierarchy()) continue;
        std::optional<Vector2> p = ScreenPoint(b->gameObject());
        if (p && Reaches(b->gameObject(), *p)) {
            at = *p;
            return b;
        }
    }
    return nullptr;
}

// The newest open popup of class P on the game's screen (the terms popup lives on the boot
// scene's screen), or null: only the top one takes a finger.
template <class P>
P* OpenPopup() {
    game::GameScreen* screen = game::GameScreen::Instance;
    P* p = screen ? dynamic_cast<P*>(screen->TopPopup()) : nullptr;
    return p && !p->IsClosed() ? p : nullptr;
}

// The zone a tap should land in: the one whose command gives the most progress (the narrowest
// of equals, as the narrowest is what a tap over it scores).
const game::RangeElement* BestZone(const game::RangeHandler& ranges) {
    const game::RangeElement* best = nullptr;
    float bestProgress = -1.f;
    for (const Ref<game::RangeElement>& r : ranges.ranges) {
        if (!r || !r->parameters.command) continue;
        const float p = r->parameters.command->_progress;
        if (p >= bestProgress) {
            bestProgress = p;
            best = r.Get();
        }
    }
    return best;
}

// The look the store's buy buttons offer that the coins pay for, the cheapest of the kinds
// (the first kind's on equal prices): each kind's offer is its cheapest locked look, so no
// other look of that kind is cheaper.
const game::UnlockableItemData* CheapestAffordable(game::LockedElement* kindOut) {
    const game::UnlockableItemData* best = nullptr;
    for (game::LockedElement kind : {game::LockedElement::Player, game::LockedElement::Rocket}) {
        const game::SkinItemsHandler* handler = game::SkinItemsHandler::Of(kind);
        const game::UnlockableItemData* item = handler ? game::StorePopup::OfferedItem(*handler) : nullptr;
        if (!item || item->priceValue > game::Economy::CoinsCount()) continue;
        if (!best || item->priceValue < best->priceValue) {
            best = item;
            if (kindOut) *kindOut = kind;
        }
    }
    return best;
}

}  // namespace

AutoplayModule::AutoplayModule(AutoplayOptions options, uint64_t seed, std::function<void(const std::string&)> out)
    // Its own stream, mixed off the game's seed: deterministic per seed, and the game's draws
    // are the same with or without the bot.
    : _options(options), _random(seed ^ 0x6a09e667f3bcc909ull), _out(std::move(out)) {
    _options.levels = std::max(_options.levels, 1);
    _options.skill = std::clamp(_options.skill, 0.0, 1.0);
    if (!_out) _out = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
}

// The game scene's launch control and minigame, looked up once per scene: a walk of the whole
// scene every frame would cost more than the game's own frame.
game::StartGameButton* AutoplayModule::Launch() {
    if (!_launch && game::GameLogic::Instance) _launch = FindObjectOfType<game::StartGameButton>(true);
    return _launch.Get();
}

game::FuelMinigame* AutoplayModule::Minigame() {
    if (!_minigame && game::GameLogic::Instance) _minigame = FindObjectOfType<game::FuelMinigame>(true);
    return _minigame.Get();
}

void AutoplayModule::WatchLevel(double now) {
    const game::GameLogic* logic = game::GameLogic::Instance;
    if (!logic || !logic->_events) {
        _wasStarted = false;
        return;
    }
    const bool started = logic->Events().IsStarted;
    if (started && !_wasStarted) {
        _startTime = now;
        _levelNumber = static_cast<int>(game::GlobalParameters::DoubleLevelNumber());
        _awaitingVerdict = true;
        _lookForTutorialUntil = now + 0.5;
        _tutorial = nullptr;
        _tutorialShownAt = -1.0;
    } else if (!started && _wasStarted) {
        _endTime = now;
        const game::LevelLogic* level = game::LevelLogic::Instance;
        const game::RocketBase* rocket = level ? level->Rocket() : nullptr;
        _fuelAtEnd = rocket && rocket->Fuel() ? rocket->Fuel()->Value() : 0.0;
    }
    _wasStarted = started;
    if (_awaitingWinPopup) {
        if (game::WinPopup* win = OpenPopup<game::WinPopup>()) {
            _verdictPopup = win;
            _awaitingWinPopup = false;
        }
    }
    if (!_awaitingVerdict || started) return;
    // The verdict is the popup the game opens for it; a win may show the next reward first.
    game::Popup* popup = OpenPopup<game::WinPopup>();
    game::UnlockPopup* unlock = popup ? nullptr : OpenPopup<game::UnlockPopup>();
    if (unlock) popup = unlock;
    const bool won = popup != nullptr;
    if (!won) popup = OpenPopup<game::LosePopup>();
    if (!popup) return;
    // The unlock popup closes by itself and hands over to the win popup, which is the one the
    // last verdict waits for.
    _verdictPopup = unlock ? nullptr : popup;
    _awaitingWinPopup = unlock != nullptr;
    _awaitingVerdict = false;
    AutoplayVerdict v{_levelNumber, won, _endTime - _startTime, won ? game::FailCause::Unknown : logic->LastFailCause(),
                      won ? _fuelAtEnd : 0.0};
    _verdicts.push_back(v);
    char line[96];
    if (won) {
        std::snprintf(line, sizeof line, "level %d win %.2f %.3f", v.level, v.seconds, v.fuelLeft);
    } else {
        const char* cause = game::FailCauseName(v.cause);
        std::snprintf(line, sizeof line, "level %d lose %.2f%s%s", v.level, v.seconds, *cause ? " " : "", cause);
    }
    _out(line);
    if (unlock) {
        std::snprintf(line, sizeof line, "unlock %s %.2f", unlock->_text ? unlock->_text->text.c_str() : "?", now);
        _out(line);
    }
    // The last verdict's popup is still closed before quitting: closing it is what pays a
    // win's reward and moves the counters on, and a run should leave them as a player would.
    // A run to the first win wants the verdict only: it stops at once, leaving the popup open
    // and the win's reward unpaid (the win itself is counted when the level ends).
    if (won && _options.untilWin) {
        _quit = true;
        Engine::Current().RequestQuit();
        return;
    }
    if (static_cast<int>(_verdicts.size()) >= _options.levels) _finishing = true;
}

bool AutoplayModule::ReadingTutorial(double now) {
    if (!_tutorial && now < _lookForTutorialUntil) _tutorial = FindObjectOfType<game::Tutorial>();
    if (!_tutorial || _tutorial->IsClosed()) return false;
    // Placed, the tutorial starts on its first frame; its prompt fades in, then pauses the game.
    // The bot reads it a moment, and its next touch (whatever the level asks of it next) is the
    // one that ends it.
    if (!_tutorial->IsStarted() || !game::LevelState::IsPaused()) return true;
    if (_tutorialShownAt < 0.0) _tutorialShownAt = now;
    return now - _tutorialShownAt + 1e-9 < kSettleSeconds;
}

bool AutoplayModule::PlanButtonPress(double now) {
    Vector2 at{0.f};
    const void* control = nullptr;
    Target target = Target::None;
    if (auto* p = OpenPopup<game::LicensePopup>()) {
        if ((control = FindButton(p->gameObject(), "AcceptButton", at))) target = Target::Accept;
    } else if (OpenPopup<game::UnlockPopup>()) {
        // Nothing to press: it closes by itself, and a tap on the dimmed area does nothing.
    } else if (auto* p = OpenPopup<game::WinPopup>()) {
        if ((control = FindButton(p->gameObject(), "ContinueButton", at))) target = Target::Continue;
    } else if (auto* p = OpenPopup<game::LosePopup>()) {
        if ((control = FindButton(p->gameObject(), "RetryButton", at))) target = Target::Retry;
    } else if (auto* p = OpenPopup<game::StorePopup>()) {
        control = PlanStore(*p, at, target);
    } else if (auto* p = OpenPopup<game::StartGamePopup>()) {
        if (_options.storeBuy && _storeVisitedFrom.Get() != p && CheapestAffordable(nullptr) &&
            (control = FindButton(p->gameObject(), content::kStoreButtonName, at)))
            target = Target::Store;
        else if ((control = FindButton(p->gameObject(), "PlayButton", at)))
            target = Target::Play;
    } else if (game::StartGameButton* s = Launch()) {
        game::GameLogic* logic = game::GameLogic::Instance;
        const Button* b = s->_button.Get();
        // LAUNCH belongs to the preparation of a started level, once its cargo is placed.
        const bool preparing = logic && Preparing() && _draggedLevelStart == _startTime &&
                               _strokeIndex >= _strokes.size();
        if (b && preparing && b->IsInteractable() &&
            b->gameObject().activeInHierarchy()) {
            std::optional<Vector2> p = ScreenPoint(b->gameObject());
            if (p && Reaches(b->gameObject(), *p)) {
                at = *p;
                control = b;
                target = Target::Launch;
            }
        }
    }
    if (!control) {
        _seenControl = nullptr;
        return false;
    }
    if (control != _seenControl) {
        _seenControl = control;
        _seenAt = now;
    }
    if (now - _seenAt + 1e-9 < kSettleSeconds) return true;
    _pending = true;
    _pendingAt = now;
    _pendingPoint = at;
    _pendingTarget = target;
    _seenControl = nullptr;
    if (target == Target::Store) {  // one visit per start popup
        _storeVisitedFrom = OpenPopup<game::StartGamePopup>();
        _bought = false;
        _buying = nullptr;
    }
    if (target == Target::StoreBuy) _buying = _offer;
    return true;
}

const void* AutoplayModule::PlanStore(game::StorePopup& store, Vector2& at, Target& target) {
    if (_buying) {
        // The buy button was pressed: what it bought, if anything, shows now.
        if (!_buying->IsLocked()) {
            const auto* look = dynamic_cast<const game::StoreSkinItemData*>(_buying);
            char line[160];
            std::snprintf(line, sizeof line, "buy %s %d %d", look && !look->skin.empty() ? look->skin.c_str() : _buying->id.c_str(),
                          _buying->priceValue, static_cast<int>(game::Economy::CoinsCount()));
            _out(line);
        }
        _buying = nullptr;
        _bought = true;
    }
    game::LockedElement kind = game::LockedElement::Player;
    const game::UnlockableItemData* item = _bought ? nullptr : CheapestAffordable(&kind);
    if (item) {
        for (const game::StorePanel& panel : store._panels) {
            if (panel.elementType != kind || !panel.image) continue;
            if (panel.id == store._numberOfSelected) break;
            // Its tab first: the buy button sells the shown kind's look.
            if (const Button* tab = FindButton(panel.image->gameObject(), panel.image->gameObject().name, at)) return tab;
            return nullptr;
        }
        if (const Button* buy = FindButton(store.gameObject(), content::kStoreBuyButtonName, at)) {
            _offer = item;
            target = Target::StoreBuy;
            return buy;
        }
        return nullptr;
    }
    return FindButton(store.gameObject(), content::kStoreCloseButtonName, at);
}

void AutoplayModule::PlanMinigameTap(double now) {
    game::FuelMinigame* minigame = Minigame();
    const game::GameLogic* logic = game::GameLogic::Instance;
    if (!minigame || !minigame->IsActive() || minigame->IsPaused() || !minigame->_ranges || !logic || !logic->_events ||
        !logic->Events().IsPlaying()) {
        _haveAngle = false;
        return;
    }
    const game::RangeHandler& ranges = *minigame->_ranges;
    const float angle = ranges.ArrowAngle();
    const bool hadAngle = _haveAngle;
    const float previous = _lastAngle;
    _lastAngle = angle;
    _haveAngle = true;
    if (_options.skill <= 0.0) return;  // never taps
    // The first reading after the dial starts may still be the arrow's pose from before its
    // reset: judge only once the arrow has been seen on two frames.
    if (!hadAngle) return;
    const game::RangeElement* best = BestZone(ranges);
    if (!best) return;
    // The tap is read after the arrow moves on this frame: judge by where it is heading too.
    const float next = angle + (angle - previous);
    if (ranges.ZoneAt(angle) != best || ranges.ZoneAt(next) != best) return;

    // Where to put the finger: on the minigame's own area, never on a control.
    Vector2 at{static_cast<float>(Canvas::ScreenSize().width) * 0.5f, static_cast<float>(Canvas::ScreenSize().height) * 0.5f};
    if (std::optional<Vector2> p = ScreenPoint(ranges.gameObject())) at = *p;
    if (const GameObject* hit = EventSystem::Raycast(at); hit && !hit->transform().IsChildOf(minigame->transform())) return;

    // A less skilled finger comes late, by up to (1 - skill) of the longest lag.
    const double lag = (1.0 - _options.skill) * kMaxTapLag * _random.NextFloat();
    _pending = true;
    _pendingAt = now + lag;
    _pendingPoint = at;
    _pendingTarget = Target::Minigame;
}

bool AutoplayModule::PlanDrags(double) {
    if (!Preparing() || _draggedLevelStart == _startTime || OpenPopup<game::Popup>()) return false;
    _draggedLevelStart = _startTime;
    _strokes.clear();
    _strokeIndex = 0;
    _strokeFrame = -1;
    const game::ShipmentHandler* handler = game::ShipmentHandler::Instance;
    if (!handler || _options.drags == DragMode::None) return false;
    for (const Ref<game::ShipmentBase>& shipment : handler->Shipments) {
        if (!shipment || !shipment->Ragdoll()) continue;
        if (_options.drags == DragMode::Random) {
            PlanRandomDrags(*shipment->Ragdoll());
            continue;
        }
        const Vector3 body = shipment->transform().position();
        // A passenger waves one hand, the bot's choice which; then the body is set back on its
        // place, pressed to the rocket and a touch towards its axis.
        const bool raiseLeft = _random.NextFloat() < 0.5f;
        Stroke wave, settle;
        for (const Ref<game::DragElement>& element : shipment->Ragdoll()->dragElements) {
            if (!element || !element->gameObject().activeInHierarchy()) continue;
            const std::string& name = element->gameObject().name;
            const Vector3 at = element->transform().position();
            if (element->IsSpine) {
                settle.element = element;
                settle.target = at + Vector3{-body.x * 0.08f, 0.02f, 0.f};
            } else if ((name == "LeftHand" && raiseLeft) || (name == "RightHand" && !raiseLeft)) {
                const float outwards = at.x < body.x ? -1.f : 1.f;
                wave.element = element;
                wave.target = at + Vector3{outwards * 0.08f, 0.16f + 0.08f * _random.NextFloat(), 0.f};
            }
        }
        if (wave.element) _strokes.push_back(wave);
        if (settle.element) _strokes.push_back(settle);
    }
    return !_strokes.empty();
}

void AutoplayModule::PlanRandomDrags(const game::RagdollHandler& ragdoll) {
    std::vector<Ref<game::DragElement>> handles;
    for (const Ref<game::DragElement>& element : ragdoll.dragElements)
        if (element && element->gameObject().activeInHierarchy()) handles.push_back(element);
    if (handles.empty()) return;
    // One or two drags, each of any handle, anywhere within reach along the screen's axes.
    const int count = _random.NextFloat() < 0.5f ? 1 : 2;
    const float reach = AutoplayOptions::kRandomDragReach;
    for (int i = 0; i < count; ++i) {
        Stroke stroke;
        stroke.element = handles[std::min(handles.size() - 1, static_cast<size_t>(_random.NextFloat() * handles.size()))];
        const float dx = (_random.NextFloat() * 2.f - 1.f) * reach;
        const float dy = (_random.NextFloat() * 2.f - 1.f) * reach;
        stroke.target = stroke.element->transform().position() + Vector3{dx, dy, 0.f};
        _strokes.push_back(stroke);
    }
}

bool AutoplayModule::BeginStroke(Stroke& stroke) const {
    const Camera* camera = game::CameraHolder::Instance ? game::CameraHolder::Instance->MainCamera() : nullptr;
    if (!camera || !stroke.element || !stroke.element->gameObject().activeInHierarchy()) return false;
    const Vector3 a = camera->WorldToScreenPoint(stroke.element->transform().position());
    const Vector3 b = camera->WorldToScreenPoint(stroke.target);
    if (a.z <= 0.f || b.z <= 0.f) return false;
    stroke.from = {a.x, a.y};
    stroke.to = {b.x, b.y};
    // Covered by the interface, a finger would press that instead.
    return EventSystem::Raycast(stroke.from) == nullptr;
}

void AutoplayModule::FeedStroke(Input& input) {
    Stroke& stroke = _strokes[_strokeIndex];
    ++_strokeFrame;
    if (_strokeFrame == 0) {
        if (!BeginStroke(stroke)) {  // nothing to take hold of: on to the next
            ++_strokeIndex;
            _strokeFrame = -1;
            return;
        }
        input.Feed(Pointer(InputEvent::Kind::PointerDown, stroke.from));
        input.Feed(Pointer(InputEvent::Kind::PointerMove, stroke.from));
    } else if (_strokeFrame <= kStrokeMoveFrames) {
        const float f = static_cast<float>(_strokeFrame) / static_cast<float>(kStrokeMoveFrames);
        input.Feed(Pointer(InputEvent::Kind::PointerMove, stroke.from + (stroke.to - stroke.from) * f));
    } else if (_strokeFrame == kStrokeReleaseFrame) {
        input.Feed(Pointer(InputEvent::Kind::PointerUp, stroke.to));
    } else if (_strokeFrame >= kStrokeReleaseFrame + kStrokeRestFrames) {
        ++_strokeIndex;
        _strokeFrame = -1;
    }
}

void AutoplayModule::Press(Input& input, Vector2 screen) {
    InputEvent down;
    down.kind = InputEvent::Kind::PointerDown;
    down.position = screen;
    input.Feed(down);
    InputEvent move;
    move.kind = InputEvent::Kind::PointerMove;
    move.position = screen;
    input.Feed(move);
    _fingerDown = true;
    _fingerAt = screen;
}

void AutoplayModule::PollInput(Input& input) {
    if (_quit) return;
    Engine& engine = Engine::Current();
    const double now = engine.clock().time;
    if (_fingerDown) {
        // The finger lifts the frame after it went down, where it went down.
        InputEvent up;
        up.kind = InputEvent::Kind::PointerUp;
        up.position = _fingerAt;
        input.Feed(up);
        _fingerDown = false;
        return;
    }
    WatchLevel(now);
    if (_quit) return;
    // Quit once the popup has gone altogether: its closing hands over to the game only at the
    // end of its hide animation.
    if (_finishing && !_pending && !_awaitingWinPopup &&
        (!_verdictPopup || !_verdictPopup->gameObject().activeInHierarchy())) {
        _quit = true;
        engine.RequestQuit();
        return;
    }
    if (_pending) {
        if (now + 1e-9 < _pendingAt) return;
        _pending = false;
        // A lagging minigame tap still lands wherever the arrow is by then, but only while the
        // minigame takes taps: a person does not tap a finished level.
        if (_pendingTarget == Target::Minigame) {
            game::FuelMinigame* minigame = Minigame();
            const game::GameLogic* logic = game::GameLogic::Instance;
            if (!minigame || !minigame->IsActive() || minigame->IsPaused() || !logic || !logic->Events().IsPlaying())
                return;
        }
        Press(input, _pendingPoint);
        return;
    }
    // A drag under way goes on to its release; the rest of the level's drags only while the
    // cargo can still be placed.
    if (_strokeFrame >= kStrokeReleaseFrame || (_strokeFrame >= 0 && Preparing())) {
        FeedStroke(input);
        return;
    }
    if (_strokeFrame >= 0) {  // the preparation ended under the finger: it lifts
        input.Feed(Pointer(InputEvent::Kind::PointerUp, _strokes[_strokeIndex].from));
        _strokeIndex = _strokes.size();
        _strokeFrame = -1;
        return;
    }
    if (_strokeIndex < _strokes.size() && Preparing()) {
        FeedStroke(input);
        return;
    }
    if (ReadingTutorial(now)) return;
    if (PlanDrags(now)) {
        FeedStroke(input);
        return;
    }
    if (PlanButtonPress(now)) return;
    PlanMinigameTap(now);
}

}  // namespace tools
