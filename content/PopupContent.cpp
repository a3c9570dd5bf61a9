#include "content/PopupContent.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "content/Painter.h"
#include "content/StoreContent.h"
#include "engine/render/Texture.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuilder.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/Progress.h"
#include "game/cargo/Shipment.h"
#include "game/common/LevelState.h"
#include "game/game_flow/LevelLogic.h"
#include "game/rocket/Rocket.h"
#include "game/skins/StorePopup.h"
#include "game/skins/UnlockManager.h"
#include "game/ui/GamePopups.h"

namespace content {

using namespace engine;

// ---------------------------------------------------------------- popups

namespace {

using namespace look;
using game::Popup;

constexpr float kHeaderHeight = 150.f;

// The card every popup shows: a rounded face with a title ribbon across its top edge. Content
// goes on `face`, placed from its top (anchor y 1) or bottom (anchor y 0).
struct Card {
    Transform* window = nullptr;
    Transform* face = nullptr;
};

// Makes `root` a popup of class P that scales its card in with a slight overshoot and out again.
template <class P>
P& MakePopup(GameObject& root, Card& card, Vector2 size, Vector2 position, Color header, std::string title) {
    root.Add<RectTransform>(RectDef::Stretch());
    P& popup = root.Add<P>();

    GameObject& window = ui::CreateElement(root.transform(), "Window", RectDef::Centered(size, position));
    window.Add<CanvasGroup>().alpha = 0.f;  // hidden until the opening plays, never a flash at full size
    window.transform().SetLocalScale(Vector3{0.55f, 0.55f, 1.f});
    Image& face = Panel(window.transform(), "Card", RectDef::Stretch(), kCard, 64.f, 20.f, 0.35f);
    card.window = &window.transform();
    card.face = &face.transform();

    Image& ribbon = Panel(face.transform(), "Header", RectDef::At({0.5f, 1.f}, {0.f, 0.f}, {size.x - 130.f, kHeaderHeight}),
                          header, 48.f, 14.f, 0.25f);
    // The title's outline is deep enough for white letters to read on the brightest ribbon.
    Heading(ribbon.transform(), "Title", RectDef::Stretch(18.f), std::move(title), 80.f, Darker(header, 0.5f))
        .rectTransform()
        ->SetAnchoredPosition({0.f, 7.f});

    Animator& animator = root.Add<Animator>();
    animator.AddState("Open")
        .LocalScale("Window", {{0.f, Vector3{0.55f, 0.55f, 1.f}}, {0.18f, Vector3{1.07f, 1.07f, 1.f}}, {0.3f, Vector3{1.f}}},
                    KeyShape::Smooth)
        .CanvasGroupAlpha("Window", {{0.f, 0.f}, {0.12f, 1.f}});
    animator.AddState("Close")
        .LocalScale("Window", {{0.f, Vector3{1.f}}, {0.08f, Vector3{1.04f, 1.04f, 1.f}}, {0.26f, Vector3{0.6f, 0.6f, 1.f}}},
                    KeyShape::Smooth)
        .CanvasGroupAlpha("Window", {{0.f, 1.f}, {0.06f, 1.f}, {0.24f, 0.f}});
    auto provider = std::make_shared<game::AnimatorRoot>();
    provider->_animator = &animator;
    popup._root = provider;
    return popup;
}

// Binds a button to an operation of its popup. A popup that is already closing takes no more
// presses: a second tap on Resume while the card shrinks would otherwise pause again.
template <class P, class Op>
void Bind(Button& button, P& popup, Op op) {
    Ref<P> target(&popup);
    button.onClick.AddPersistentListener([target, op] {
        if (target && !target->IsClosed()) std::invoke(op, *target);
    });
}

// ---- start: shown at every level start; closing it starts the level ----
void BuildStartGamePopup(GameObject& root) {
    Card card;
    // The ribbon names the level about to start, as the HUD will during it.
    auto& popup = MakePopup<game::StartGamePopup>(root, card, {920.f, 590.f}, {0.f, -450.f}, kPurple, "LEVEL");
    if (GameObject* title = card.face->gameObject().Find("Header/Title"))
        ShowLive(*title->Get<Text>(), [] { return LevelTitle(game::GlobalParameters::DoubleLevelNumber()); });
    Body(*card.face, "Hint", RectDef::At({0.5f, 1.f}, {0.f, -205.f}, {780.f, 150.f}),
         "Ready for lift-off? Tap when the arrow swings over green to keep your rocket fuelled!", 46.f);
    StoreButton(*card.face, RectDef::At({0.5f, 0.f}, {-290.f, 130.f}, {170.f, 170.f}));
    Bind(BigButton(*card.face, "PlayButton", RectDef::At({0.5f, 0.f}, {0.f, 130.f}, {370.f, 170.f}), kGreen, "PLAY"), popup,
         &Popup::Close);
    Bind(IconButton(*card.face, "SettingsButton", RectDef::At({0.5f, 0.f}, {290.f, 130.f}, {170.f, 170.f}), kBlue,
                    IconKind::Gear),
         popup, &game::StartGamePopup::OpenSettings);
}

// ---- pause: the coins, resume, and a fresh start of the level ----
void BuildPausePopup(GameObject& root) {
    Card card;
    auto& popup = MakePopup<game::PausePopup>(root, card, {860.f, 860.f}, {0.f, 40.f}, kBlue, "Paused");
    popup._coinsCountText = &CoinCounter(*card.face, {0.f, -225.f}, {420.f, 120.f}, "0");
    Bind(BigButton(*card.face, "ResumeButton", RectDef::At({0.5f, 1.f}, {0.f, -430.f}, {600.f, 170.f}), kGreen, "RESUME"),
         popup, &game::PausePopup::Resume);
    Bind(BigButton(*card.face, "RestartButton", RectDef::At({0.5f, 1.f}, {0.f, -630.f}, {600.f, 170.f}), kOrange, "RESTART"),
         popup, &game::PausePopup::Home);
    // Closing the card by a tap on the dimmed area resumes the game as Resume does: a pause
    // must never outlive its popup. After Resume or Restart the game is no longer paused and
    // this does nothing.
    popup.onClose.AddPersistentListener([] {
        game::GameLogic* logic = game::GameLogic::Instance;
        if (logic && logic->Events().IsPaused) logic->SetPause();
    });
}

// One row of the settings: icon, name and switch.
Toggle& SettingsRow(Transform& face, const char* name, const char* label, IconKind icon, float y) {
    Image& well = Panel(face, name, RectDef::At({0.5f, 1.f}, {0.f, y}, {740.f, 150.f}), kWell, 44.f);
    Image& badge = Panel(well.transform(), "Badge", RectDef::At({0.f, 0.5f}, {85.f, 0.f}, {104.f, 104.f}), kPurple, 30.f, 8.f);
    IconImage(badge.transform(), "Icon", RectDef::Centered({72.f, 72.f}, {0.f, 4.f}), icon);
    Text& text = Body(well.transform(), "Label", RectDef::At({0.f, 0.5f}, {340.f, 0.f}, {300.f, 90.f}), label, 56.f);
    text.alignment = TextAlign::Left;
    text.wrap = false;
    return Switch(well.transform(), "Switch", RectDef::At({1.f, 0.5f}, {-135.f, 0.f}, {196.f, 100.f}));
}

// ---- settings: sound and music switches, the coins and the build version ----
void BuildSettingsPopup(GameObject& root) {
    Card card;
    auto& popup = MakePopup<game::SettingsPopup>(root, card, {860.f, 1060.f}, {0.f, 40.f}, kPurple, "Settings");
    Toggle& sound = SettingsRow(*card.face, "SoundRow", "Sound", IconKind::Speaker, -225.f);
    Toggle& music = SettingsRow(*card.face, "MusicRow", "Music", IconKind::Note, -395.f);
    // The switches start as stored, so that opening the popup never flips one (and clicks).
    sound.SetIsOnWithoutNotify(Prefs::GetInt("SoundState", 1) == 1);
    music.SetIsOnWithoutNotify(Prefs::GetInt("MusicState", 1) == 1);
    popup._soundToggle = &sound;
    popup._musicToggle = &music;
    Ref<game::SettingsPopup> target(&popup);
    sound.onValueChanged.AddPersistentListener([target](bool v) {
        if (target) target->SetSound(v);
    });
    music.onValueChanged.AddPersistentListener([target](bool v) {
        if (target) target->SetMusic(v);
    });
    popup._scoreText = &CoinCounter(*card.face, {0.f, -560.f}, {420.f, 120.f}, "0");
    Bind(BigButton(*card.face, "DoneButton", RectDef::At({0.5f, 1.f}, {0.f, -755.f}, {520.f, 160.f}), kGreen, "DONE"), popup,
         &Popup::Close);
    Text& build = Body(*card.face, "BuildVersion", RectDef::At({0.5f, 0.f}, {0.f, 70.f}, {700.f, 50.f}), "", 34.f, kSoftInk);
    build.wrap = false;
    popup._buildVersionText = &build;
    popup._bundleVersionText =
        &Body(*card.face, "BundleVersion", RectDef::At({0.5f, 0.f}, {0.f, 30.f}, {700.f, 40.f}), "", 30.f, kSoftInk);
}

// The win popup's stars, earned left to right, and a word for the flight: read from the
// flight's tally when the popup is made for the win. Unearned stars stay as faint shapes.
class StarsView : public Behaviour {
public:
    std::vector<Ref<Image>> _stars;
    Ref<Text> _praise;

    void OnCreate() override { Show(FlightTally::Instance ? FlightTally::Instance->Stars() : 3); }
    void Show(int stars) {
        for (size_t i = 0; i < _stars.size(); ++i)
            if (Image* star = _stars[i].Get()) star->color = int(i) < stars ? Color::White() : Color(0.42f, 0.36f, 0.5f, 0.35f);
        static const char* const kPraise[] = {"You made it!", "You made it!", "Nice flight!", "Awesome flight!"};
        if (_praise) _praise->text = kPraise[std::clamp(stars, 0, 3)];
    }
};

// ---- win: stars, the level's reward and on to the next level ----
void BuildWinPopup(GameObject& root) {
    Card card;
    auto& popup = MakePopup<game::WinPopup>(root, card, {880.f, 940.f}, {0.f, 40.f}, kGold, "Level complete!");
    // Slowly turning rays behind the card's top, drawn first so the card covers their middle.
    Image& rays = IconImage(*card.window, "Rays", RectDef::At({0.5f, 1.f}, {0.f, -120.f}, {1300.f, 1300.f}), IconKind::Rays);
    rays.color = Color(1.f, 0.95f, 0.7f, 0.75f);
    rays.transform().SetAsFirstSibling();
    Animator& spin = rays.gameObject().Add<Animator>();
    spin.AddState("Spin", StateEnd::Loop).LocalEulerAngles("", {{0.f, Vector3{0.f}}, {12.f, Vector3{0.f, 0.f, -360.f}}});
    spin.defaultState = "Spin";

    Transform& face = *card.face;
    struct StarPlace {
        float x, y, size, turn;
    };
    auto& view = root.Add<StarsView>();
    for (const StarPlace& s : {StarPlace{-235.f, -285.f, 180.f, 14.f}, StarPlace{0.f, -250.f, 230.f, 0.f},
                               StarPlace{235.f, -285.f, 180.f, -14.f}}) {
        Image& star = IconImage(face, "Star", RectDef::At({0.5f, 1.f}, {s.x, s.y}, {s.size, s.size}), IconKind::Star);
        star.transform().SetLocalEulerAngles({0.f, 0.f, s.turn});
        view._stars.push_back(&star);
    }
    view._praise = &Body(face, "Praise", RectDef::At({0.5f, 1.f}, {0.f, -440.f}, {760.f, 90.f}), "Awesome flight!", 62.f);
    Image& well = Panel(face, "Reward", RectDef::At({0.5f, 1.f}, {0.f, -580.f}, {400.f, 130.f}), kWell, 65.f);
    IconImage(well.transform(), "Coin", RectDef::At({0.f, 0.5f}, {75.f, 0.f}, {104.f, 104.f}), IconKind::Coin);
    Text& plus = Body(well.transform(), "Plus", RectDef::At({0.f, 0.5f}, {170.f, 0.f}, {50.f, 100.f}), "+", 66.f);
    plus.alignment = TextAlign::Right;
    plus.wrap = false;
    Text& coins = Body(well.transform(), "Value", RectDef::At({0.f, 0.5f}, {300.f, 0.f}, {200.f, 100.f}), "0", 66.f);
    coins.alignment = TextAlign::Left;
    coins.wrap = false;
    popup._cointsCount = &coins;
    StoreButton(face, RectDef::At({0.5f, 0.f}, {-270.f, 140.f}, {170.f, 170.f}));
    Bind(BigButton(face, "ContinueButton", RectDef::At({0.5f, 0.f}, {100.f, 140.f}, {510.f, 170.f}), kGreen, "CONTINUE"), popup,
         &Popup::Close);
}

// ---- lose: a tumbling rocket and another go at the same level ----
void BuildLosePopup(GameObject& root) {
    Card card;
    auto& popup = MakePopup<game::LosePopup>(root, card, {860.f, 900.f}, {0.f, 40.f}, kRed, "Oh no!");
    Image& rocket = IconImage(*card.face, "Rocket", RectDef::At({0.5f, 1.f}, {0.f, -300.f}, {290.f, 290.f}), IconKind::Rocket);
    rocket.transform().SetLocalEulerAngles({0.f, 0.f, 145.f});
    Body(*card.face, "Message", RectDef::At({0.5f, 1.f}, {0.f, -530.f}, {740.f, 150.f}),
         "The rocket didn't make it this time. Give it another go!", 50.f);
    Bind(BigButton(*card.face, "RetryButton", RectDef::At({0.5f, 0.f}, {0.f, 140.f}, {600.f, 170.f}), kOrange, "TRY AGAIN"),
         popup, &Popup::Close);
}

// ---- terms: the first start asks for the terms of use; only Accept closes it ----
void BuildLicensePopup(GameObject& root) {
    Card card;
    auto& popup = MakePopup<game::LicensePopup>(root, card, {900.f, 1020.f}, {0.f, -90.f}, kBlue, "Welcome aboard!");
    popup.URL = kTermsOfUseUrl;
    Transform& face = *card.face;
    IconImage(face, "Rocket", RectDef::At({0.5f, 1.f}, {0.f, -235.f}, {200.f, 200.f}), IconKind::Rocket);
    Body(face, "Message", RectDef::At({0.5f, 1.f}, {0.f, -435.f}, {780.f, 150.f}),
         "Before lift-off, please read and accept our Terms of Use.", 50.f);
    Button& link = BigButton(face, "TermsButton", RectDef::At({0.5f, 1.f}, {0.f, -590.f}, {580.f, 110.f}),
                             Color::Hex(0xdcecff), "Read the Terms of Use");
    if (Text* label = link.gameObject().Find("Label")->Get<Text>()) {
        label->color = Darker(kBlue, 0.55f);
        label->outlineWidth = 0.f;
        label->shadowColor = Color::Clear();
    }
    Bind(link, popup, &game::LicensePopup::OpenURL);
    Bind(BigButton(face, "AcceptButton", RectDef::At({0.5f, 1.f}, {0.f, -770.f}, {600.f, 170.f}), kGreen, "ACCEPT"), popup,
         &game::LicensePopup::Accept);
    // Leaving is a quiet text button: accepting is the way on.
    Image& exitArea = ui::CreateImage(face, "ExitButton", RectDef::At({0.5f, 0.f}, {0.f, 70.f}, {360.f, 90.f}), Color::Clear());
    Text& exitLabel = Body(exitArea.transform(), "Label", RectDef::Stretch(), "Exit game", 42.f, kSoftInk);
    exitLabel.wrap = false;
    Button& exit = exitArea.gameObject().Add<Button>();
    exit.targetGraphic = &exitLabel;  // the words darken while pressed
    exit.colors.pressed = Color(0.7f, 0.7f, 0.75f, 1.f);
    Bind(exit, popup, &game::LicensePopup::Exit);
}

// ---- unlock: after a win, the next look to earn and how close it is; closes by itself ----
void BuildUnlockPopup(GameObject& root) {
    Card card;
    auto& popup = MakePopup<game::UnlockPopup>(root, card, {860.f, 960.f}, {0.f, 40.f}, kBlue, "Next reward");
    Transform& face = *card.face;
    // The skin's icon on its round background; the template's star shows when a skin has none.
    Image& background = IconImage(face, "Background", RectDef::At({0.5f, 1.f}, {0.f, -350.f}, {380.f, 380.f}), IconKind::Rays);
    background.color = Color::White();
    Image& icon = IconImage(face, "Icon", RectDef::At({0.5f, 1.f}, {0.f, -350.f}, {300.f, 300.f}), IconKind::Star);
    popup._background = &background;
    popup._icon = &icon;
    // The wins so far as a bar filling from the left, the percentage over it.
    Image& well = Panel(face, "Progress", RectDef::At({0.5f, 1.f}, {0.f, -640.f}, {680.f, 110.f}), kWell, 55.f);
    Image& fill = ui::CreateImage(well.transform(), "Fill", RectDef::Stretch(12.f), kGreen, ui::RoundedSprite(43.f));
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillOrigin = 0;
    fill.fillAmount = 0.f;
    fill.raycastTarget = false;
    auto& filler = well.gameObject().Add<game::ImageFiller>();
    filler.SetFillingImage(&fill);
    popup._progressVisualizer = &filler;
    popup._text = &Heading(well.transform(), "Percent", RectDef::Stretch(8.f), "0%", 64.f, Darker(kGreen, 0.55f));
    Body(face, "Hint", RectDef::At({0.5f, 0.f}, {0.f, 120.f}, {740.f, 110.f}), "Win levels to unlock a new look!", 48.f);
}

// ---- store: the looks for coins, above the start or the win popup ----
void BuildStorePopup(GameObject& root) {
    Card card;
    auto& popup = MakePopup<game::StorePopup>(root, card, kStoreCardSize, {0.f, -20.f}, kGold, "Store");
    BuildStoreCard(popup, *card.face);
}

}  // namespace

namespace {
// The buttons that take a popup on: the way forwards on each card that has one.
constexpr const char* kMainButtonNames[] = {"PlayButton", "ContinueButton", "RetryButton", "AcceptButton"};

bool Press(Button* button) {
    if (!button || !button->isActiveAndEnabled() || !button->IsInteractable()) return false;
    button->onClick.Invoke();
    return true;
}
}  // namespace

bool PressMainButton() {
    game::BaseScreen* screen = game::PopupsHandler::GetScreen();
    if (game::Popup* top = screen ? screen->TopPopup() : nullptr) {
        if (top->IsClosed()) return false;
        for (Button* button : top->gameObject().GetAllInChildren<Button>())
            for (const char* name : kMainButtonNames)
                if (button->gameObject().name == name) return Press(button);
        return false;
    }
    auto* launch = FindObjectOfType<game::StartGameButton>();
    return launch && Press(launch->_button.Get());
}

int FlightStars(int shipments, int delivered) {
    const int lost = shipments - delivered;
    if (lost <= 0) return 3;
    return lost == 1 ? 2 : 1;
}

FlightTally* FlightTally::Instance = nullptr;

int FlightTally::CountOnBoard() {
    game::ShipmentHandler* handler = game::ShipmentHandler::Instance;
    game::RocketBase* rocket = game::LevelLogic::Instance ? game::LevelLogic::Instance->Rocket() : nullptr;
    if (!handler || !rocket) return 0;
    int n = 0;
    for (auto& s : handler->Shipments) {
        game::RagdollHandler* ragdoll = s ? s->Ragdoll() : nullptr;
        if (!ragdoll) continue;
        Transform* hips = nullptr;
        for (auto& bone : ragdoll->_bones)
            if (bone) {
                hips = &bone->transform();
                break;
            }
        if (!hips) continue;
        // The shelves span about 2.3 m across, from 1.2 m to 3.6 m up, in front of the hull.
        const Vector3 p = rocket->transform().InverseTransformPoint(hips->position());
        if (std::fabs(p.x) < 1.8f && p.y > 0.5f && p.y < 4.8f && p.z > -2.5f && p.z < 0.8f) ++n;
    }
    return n;
}

void FlightTally::OnFirstFrame() {
    game::GameEventsHolder* events = game::LevelState::Events();
    if (!events) return;
    _subs.Add(events->Started.Subscribe([this] {
        shipments = delivered = CountOnBoard();
    }));
    _subs.Add(events->Victory.Subscribe([this] { delivered = CountOnBoard(); }));
}

void FlightTally::OnDestroy() {
    _subs.Clear();
    if (Instance == this) Instance = nullptr;
}

void RegisterPopupTemplates(Engine& engine) {
    engine.RegisterTemplate("StartGamePopup", BuildStartGamePopup);
    engine.RegisterTemplate("PausePopup", BuildPausePopup);
    engine.RegisterTemplate("SettingsPopup", BuildSettingsPopup);
    engine.RegisterTemplate("WinPopup", BuildWinPopup);
    engine.RegisterTemplate("LosePopup", BuildLosePopup);
    engine.RegisterTemplate("LicensePopup", BuildLicensePopup);
    engine.RegisterTemplate("UnlockPopup", BuildUnlockPopup);
    engine.RegisterTemplate("StorePopup", BuildStorePopup);
    RegisterStoreTemplates(engine);
}

}  // namespace content
