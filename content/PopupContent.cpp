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

// ---------------------------------------------------------------- icons

namespace look {
namespace {

std::shared_ptr<Texture> PaintCoin() {
    Painter p(128, 128);
    const Vector2 c{64, 64};
    p.Fill([&](Vector2 q) { return Circle(q, c, 60); }, Color::Hex(0xe39410));
    p.Fill([&](Vector2 q) { return Circle(q, c + Vector2{0, 4}, 54); }, Color::Hex(0xffc93c));
    p.Fill([&](Vector2 q) { return std::fabs(Circle(q, c + Vector2{0, 4}, 42)) - 3.f; }, Color::Hex(0xf0a81e));
    p.Fill([&](Vector2 q) { return Star5(q, c + Vector2{0, 2}, 28, 0.48f) - 2.f; }, Color::Hex(0xfff2b0));
    return p.Bake("Coin");
}

std::shared_ptr<Texture> PaintGear() {
    Painter p(128, 128);
    const Vector2 c{64, 64};
    p.Fill(
        [&](Vector2 q) {
            const Vector2 d = q - c;
            const float angle = std::atan2(d.y, d.x);
            const float tooth = std::clamp(std::cos(8.f * angle) * 2.2f + 0.4f, 0.f, 1.f);
            const float outer = glm::length(d) - (40.f + 14.f * tooth);
            return std::max(outer, -(glm::length(d) - 17.f));
        },
        Color::White());
    return p.Bake("Gear");
}

std::shared_ptr<Texture> PaintSpeaker() {
    Painter p(128, 128);
    const Color ink = Color::White();
    p.Fill([&](Vector2 q) { return Box(q, {30, 64}, {13, 18}, 4); }, ink);
    p.Fill([&](Vector2 q) { return Convex(q, {{36, 48}, {66, 22}, {66, 106}, {36, 80}}) - 3.f; }, ink);
    p.Fill([&](Vector2 q) { return Arc(q, {62, 64}, 22, 9, 48); }, ink);
    p.Fill([&](Vector2 q) { return Arc(q, {62, 64}, 42, 9, 48); }, ink);
    return p.Bake("Speaker");
}

std::shared_ptr<Texture> PaintNote() {
    Painter p(128, 128);
    const Color ink = Color::White();
    p.Fill([&](Vector2 q) { return Circle(q, {36, 30}, 16); }, ink);
    p.Fill([&](Vector2 q) { return Circle(q, {88, 42}, 16); }, ink);
    p.Fill([&](Vector2 q) { return Box(q, {48, 66}, {4.5f, 36}, 2); }, ink);
    p.Fill([&](Vector2 q) { return Box(q, {100, 78}, {4.5f, 36}, 2); }, ink);
    p.Fill([&](Vector2 q) { return Convex(q, {{44, 92}, {104.5f, 106}, {104.5f, 120}, {44, 106}}); }, ink);
    return p.Bake("Note");
}

std::shared_ptr<Texture> PaintStar() {
    Painter p(176, 176);
    const Vector2 c{88, 84};
    p.Fill([&](Vector2 q) { return Star5(q, c, 80, 0.5f) - 5.f; }, Color::Hex(0xe08a0b));
    p.Fill([&](Vector2 q) { return Star5(q, c + Vector2{0, 2}, 70, 0.5f) - 3.f; }, Color::Hex(0xffc83a));
    // The upper left half catches the light.
    p.Fill(
        [&](Vector2 q) {
            const Vector2 d = q - c;
            return std::max(Star5(q, c + Vector2{0, 2}, 70, 0.5f) - 3.f, (d.x - d.y) * 0.7071f);
        },
        Color::Hex(0xffe27a));
    return p.Bake("Star");
}

std::shared_ptr<Texture> PaintRocket() {
    Painter p(256, 256);
    const Color ink = Color::Hex(0x3b3f6e);
    auto body = [](Vector2 q) {
        const float lens = std::max(Circle(q, {128.f + 126.f, 130.f}, 174.f), Circle(q, {128.f - 126.f, 130.f}, 174.f));
        return std::max(lens, 86.f - q.y);
    };
    auto leftFin = [](Vector2 q) { return Convex(q, {{100, 120}, {60, 70}, {60, 46}, {102, 74}}) - 4.f; };
    auto rightFin = [](Vector2 q) { return Convex(q, {{154, 74}, {196, 46}, {196, 70}, {156, 120}}) - 4.f; };
    auto nozzle = [](Vector2 q) { return Box(q, {128, 80}, {24, 12}, 5); };
    // Flame below the nozzle, glowing without an outline.
    p.Fill([](Vector2 q) { return std::min(Circle(q, {128, 62}, 24), Convex(q, {{104, 62}, {128, 6}, {152, 62}})); },
           Color::Hex(0xff8a2a));
    p.Fill([](Vector2 q) { return std::min(Circle(q, {128, 66}, 14), Convex(q, {{114, 66}, {128, 30}, {142, 66}})); },
           Color::Hex(0xffe14d));
    p.Fill([&](Vector2 q) { return std::min({body(q), leftFin(q), rightFin(q), nozzle(q)}) - 6.f; }, ink);
    p.Fill(nozzle, Color::Hex(0x6c7191));
    p.Fill(leftFin, Color::Hex(0xff5a5f));
    p.Fill(rightFin, Color::Hex(0xff5a5f));
    p.Fill(body, Color::Hex(0xf5f7ff));
    p.Fill([&](Vector2 q) { return std::max(body(q), q.x - 142.f); }, Color::Hex(0xdfe4f5));  // shade on the right
    p.Fill([&](Vector2 q) { return std::max(body(q), 198.f - q.y); }, Color::Hex(0xff5a5f));  // nose
    p.Fill([&](Vector2 q) { return std::max(body(q), std::fabs(q.y - 106.f) - 7.f); }, Color::Hex(0xff5a5f));
    p.Fill([](Vector2 q) { return Circle(q, {128, 152}, 26); }, ink);
    p.Fill([](Vector2 q) { return Circle(q, {128, 152}, 19); }, Color::Hex(0x7fd3ff));
    p.Fill([](Vector2 q) { return Circle(q, {121, 159}, 6); }, Color(1, 1, 1, 0.9f));
    return p.Bake("Rocket");
}

std::shared_ptr<Texture> PaintRays() {
    Painter p(256, 256);
    p.Each([](Vector2 q) {
        const Vector2 d = q - Vector2{128, 128};
        const float r = glm::length(d) / 128.f;
        const float ray = std::clamp(std::cos(12.f * std::atan2(d.y, d.x)) * 3.f + 0.5f, 0.f, 1.f);
        const float fade = std::clamp(1.f - r, 0.f, 1.f);
        return Color(1, 1, 1, ray * fade * fade * 0.85f + fade * fade * fade * 0.35f);
    });
    return p.Bake("Rays");
}

std::shared_ptr<Texture> PaintCloud() {
    Painter p(256, 128);
    p.Fill(
        [](Vector2 q) {
            return std::min({Circle(q, {76, 54}, 38), Circle(q, {126, 70}, 50), Circle(q, {178, 56}, 38),
                             Box(q, {128, 40}, {96, 26}, 26)});
        },
        Color::White());
    return p.Bake("Cloud");
}

std::shared_ptr<Texture> PaintSwitch(bool on) {
    Painter p(200, 104);
    auto pill = [](Vector2 q) { return Box(q, {100, 52}, {96, 48}, 48); };
    p.Fill(pill, on ? Color::Hex(0x3bb85e) : Color::Hex(0xb9b0a3));
    p.Fill([&](Vector2 q) { return std::max(pill(q) + 6.f, 40.f - q.y); }, on ? Color::Hex(0x4fd674) : Color::Hex(0xd3cbc0));
    const float x = on ? 148.f : 52.f;
    p.Fill([&](Vector2 q) { return Circle(q, {x, 46}, 40) / 4.f; }, Color(0, 0, 0, 0.16f));  // soft shade
    p.Fill([&](Vector2 q) { return Circle(q, {x, 52}, 38); }, Color::White());
    return p.Bake(on ? "SwitchOn" : "SwitchOff");
}

}  // namespace

std::shared_ptr<Sprite> Icon(IconKind kind) {
    // Painted once per engine: every popup copy shows the same textures.
    return MadeOnce(kind, [kind] {
        std::shared_ptr<Texture> t;
        switch (kind) {
            case IconKind::Coin: t = PaintCoin(); break;
            case IconKind::Gear: t = PaintGear(); break;
            case IconKind::Speaker: t = PaintSpeaker(); break;
            case IconKind::Note: t = PaintNote(); break;
            case IconKind::Star: t = PaintStar(); break;
            case IconKind::Rocket: t = PaintRocket(); break;
            case IconKind::Rays: t = PaintRays(); break;
            case IconKind::Cloud: t = PaintCloud(); break;
            case IconKind::SwitchOn: t = PaintSwitch(true); break;
            case IconKind::SwitchOff: t = PaintSwitch(false); break;
        }
        auto sprite = Sprite::Create(t, Rect{});
        sprite->name = t->name;
        return sprite;
    });
}

std::string LevelTitle(double levelCounter) { return "LEVEL " + std::to_string(static_cast<int>(levelCounter)); }

void LiveText::Refresh() {
    if (!_text || !_read) return;
    std::string now = _read();
    if (_text->text != now) _text->text = std::move(now);
}

LiveText& ShowLive(Text& text, std::function<std::string()> read) {
    LiveText& live = text.gameObject().Add<LiveText>();
    live._text = &text;
    live._read = std::move(read);
    live.Refresh();
    return live;
}

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Image& Panel(Transform& parent, std::string_view name, const RectDef& rect, Color face, float radius, float lowerEdge,
             float shadowAlpha) {
    auto sprite = ui::RoundedSprite(radius, lowerEdge, Color(0.1f, 0.08f, 0.25f, shadowAlpha));
    sprite->shadow.offset = {0.f, -std::max(6.f, lowerEdge)};
    sprite->shadow.softness = std::max(12.f, radius * 0.5f);
    return ui::CreateImage(parent, name, rect, face, sprite);
}

Image& IconImage(Transform& parent, std::string_view name, const RectDef& rect, IconKind kind) {
    Image& img = ui::CreateImage(parent, name, rect, Color::White(), Icon(kind));
    img.raycastTarget = false;
    return img;
}

Text& Heading(Transform& parent, std::string_view name, const RectDef& rect, std::string text, float size, Color outline) {
    Text& t = ui::CreateText(parent, name, rect, std::move(text), size, Color::White());
    t.bestFit = true;
    t.wrap = false;
    t.minSize = 24.f;
    t.raycastTarget = false;
    t.outlineWidth = std::round(size * 0.07f);
    t.outlineColor = outline;
    t.shadowOffset = {0.f, -std::round(size * 0.07f)};
    t.shadowColor = Color(outline.r * 0.8f, outline.g * 0.8f, outline.b * 0.8f, 0.6f);
    return t;
}

Text& Body(Transform& parent, std::string_view name, const RectDef& rect, std::string text, float size, Color color) {
    Text& t = ui::CreateText(parent, name, rect, std::move(text), size, color);
    t.bestFit = true;
    t.minSize = 24.f;
    t.lineSpacing = 1.1f;
    t.raycastTarget = false;
    return t;
}

Button& BigButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, std::string label) {
    return ui::CreateButton(parent, name, rect, face, std::move(label));
}

Button& IconButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, IconKind kind, float iconScale) {
    return IconButton(parent, name, rect, face, Icon(kind), iconScale);
}

Button& IconButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, std::shared_ptr<Sprite> icon,
                   float iconScale) {
    Button& b = ui::CreateButton(parent, name, rect, face, "");
    const float edge = std::round(rect.sizeDelta.y * 0.11f);
    Image& img = ui::CreateImage(b.transform(), "Icon", RectDef::Centered(rect.sizeDelta * iconScale, {0.f, edge * 0.5f}),
                                 Color::White(), std::move(icon));
    img.raycastTarget = false;
    return b;
}

Toggle& Switch(Transform& parent, std::string_view name, const RectDef& rect) {
    Image& track = ui::CreateImage(parent, name, rect, Color::White(), Icon(IconKind::SwitchOff));
    Toggle& toggle = track.gameObject().Add<Toggle>();
    toggle.targetGraphic = &track;
    toggle.pressDepth = 0.f;
    Image& on = IconImage(track.transform(), "On", RectDef::Stretch(), IconKind::SwitchOn);
    toggle.graphic = &on;
    return toggle;
}

// A rounded inset on the card showing a coin and a number.
Text& CoinCounter(Transform& face, Vector2 position, Vector2 size, std::string initial) {
    Image& well = Panel(face, "Coins", RectDef::At({0.5f, 1.f}, position, size), kWell, size.y * 0.5f);
    IconImage(well.transform(), "Coin", RectDef::At({0.f, 0.5f}, {size.y * 0.5f + 6.f, 0.f}, Vector2{size.y - 16.f}),
              IconKind::Coin);
    Text& value = Body(well.transform(), "Value", RectDef::Stretch(), std::move(initial), size.y * 0.5f);
    value.rectTransform()->Set([&] {
        RectDef r = RectDef::Stretch();
        r.anchorMin = {0.f, 0.f};
        r.sizeDelta = {-(size.y + 30.f), -16.f};
        r.anchoredPosition = {(size.y + 10.f) * 0.5f, 0.f};
        return r;
    }());
    value.wrap = false;
    return value;
}

}  // namespace look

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
