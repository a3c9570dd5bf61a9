#include "content/MinigameContent.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/Painter.h"
#include "content/PopupContent.h"
#include "engine/render/Texture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuilder.h"
#include "game/game_flow/GameState.h"
#include "game/minigame/FuelMinigame.h"

namespace content {

using namespace engine;
using namespace look;

namespace {

// The dial's geometry, in design units from the point the needle turns about.
constexpr float kPivotY = 56.f;       // above the dial's bottom edge
constexpr float kZoneOuter = 400.f;   // the zones' band
constexpr float kZoneInner = 250.f;
constexpr float kFrameOuter = 422.f;  // the dark frame around the band
constexpr float kFrameInner = 230.f;
constexpr float kNeedleReach = 414.f;

constexpr Color kFrame = Color::Hex(0x2e3263);
constexpr Color kFrameShade = Color(0.06f, 0.05f, 0.2f, 0.3f);
constexpr Color kNeedle = Color::White();
constexpr Color kBarFill = Color::Hex(0xffb627);

// The upper half of a ring, white, anti-aliased, its straight edge at the bottom of the
// texture; `inner` is the inner radius as a share of the outer one. Drawn over a 2r x r
// rectangle whose pivot is the middle of its bottom edge, it is a half ring of radius r, and
// a half-circle radial fill from that edge cuts it into arcs from either end.
std::shared_ptr<Sprite> HalfRing(float inner) {
    static PerEngine<std::map<int, std::shared_ptr<Sprite>>> cache;
    const int key = static_cast<int>(std::lround(inner * 1000.f));
    auto& sprites = cache.Get();
    if (auto it = sprites.find(key); it != sprites.end()) return it->second;
    constexpr int kWidth = 1024, kHeight = kWidth / 2;
    // Large, and never looked at in a headless run: painted when first read there.
    auto t = Texture::Painted(kWidth, kHeight, [inner](Texture& t) {
        const float outer = kWidth * 0.5f - 1.5f;  // a pixel and a half of rim inside the edge
        const float in = outer * inner;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float dx = x + 0.5f - kWidth * 0.5f, dy = y + 0.5f;
                const float d = std::sqrt(dx * dx + dy * dy);  // hypot guards against overflow we cannot meet, at a cost
                const float a = std::clamp(outer - d + 0.5f, 0.f, 1.f) * std::clamp(d - in + 0.5f, 0.f, 1.f);
                t.SetPixel(x, y, {1.f, 1.f, 1.f, a});
            }
    });
    t->name = "HalfRing" + std::to_string(key);
    look::PaintNowIfWindowed(*t);
    auto sprite = Sprite::Create(t, Rect{});
    sprites[key] = sprite;
    return sprite;
}

// A half ring of outer radius `outer` around the needle's pivot.
Image& Arc(Transform& dial, std::string_view name, float outer, float inner, Color color) {
    RectDef rect = RectDef::At({0.5f, 0.f}, {0.f, kPivotY}, {2.f * outer, outer});
    rect.pivot = {0.5f, 0.f};
    Image& img = ui::CreateImage(dial, name, rect, color, HalfRing(inner / outer));
    img.raycastTarget = false;
    return img;
}

Image& Shape(Transform& parent, std::string_view name, const RectDef& rect, Color color, float radius) {
    Image& img = ui::CreateImage(parent, name, rect, color, ui::RoundedSprite(radius));
    img.raycastTarget = false;
    return img;
}

// The zones' band: the half ring's own rectangle (2r x r); a half-circle fill measures its
// angles in the element's units, so the arcs end at the true angles of their shares.
constexpr float kZoneBandHeight = kZoneOuter;

std::shared_ptr<Sprite> ZoneRing() {
    static PerEngine<std::shared_ptr<Sprite>> cache;
    auto& sprite = cache.Get();
    if (sprite) return sprite;
    const std::shared_ptr<Sprite> ring = HalfRing(kZoneInner / kZoneOuter);
    sprite = Sprite::Create(ring->texture, Rect{0.f, 0.f, float(ring->texture->Width()), float(ring->texture->Height())});
    return sprite;
}

// One zone: an arc at each end of the band, cut to the zone's share by a half-circle fill
// running from that end towards the top.
void RegisterZoneTemplate() {
    Engine& engine = Engine::Current();
    if (engine.HasTemplate(kMinigameZoneTemplate)) return;
    engine.RegisterTemplate(kMinigameZoneTemplate, [](GameObject& root) {
        root.Add<RectTransform>(RectDef::Stretch());
        auto& zone = root.Add<game::RangeElement>();
        auto arc = [&root](const char* name, bool fromLeft) {
            Image& img = ui::CreateImage(root.transform(), name, RectDef::Stretch(), Color::White(), ZoneRing());
            img.raycastTarget = false;
            img.type = ImageType::Filled;
            img.fillMethod = FillMethod::Radial180;
            img.fillOrigin = 0;  // the middle of the straight edge
            img.fillClockwise = fromLeft;
            img.fillAmount = 0.f;
            return &img;
        };
        zone._leftImage = arc("LeftArc", true);
        zone._rightImage = arc("RightArc", false);
    });
}

std::shared_ptr<game::CanvasGroupRoot> FadeRoot(GameObject& go, float duration) {
    auto provider = std::make_shared<game::CanvasGroupRoot>();
    provider->_canvasGroup = &go.Add<CanvasGroup>();
    provider->_animationDuration = duration;
    return provider;
}

struct Dial {
    GameObject* root = nullptr;
    Transform* zones = nullptr;
    Transform* arrow = nullptr;
    Transform* hub = nullptr;
};

Dial BuildDial(Transform& parent) {
    Dial d;
    RectDef rect = RectDef::At({0.5f, 0.f}, {0.f, 0.f}, {2.f * kFrameOuter + 20.f, kFrameOuter + kPivotY + 10.f});
    rect.pivot = {0.5f, 0.f};
    GameObject& dial = ui::CreateElement(parent, "Dial", rect);
    d.root = &dial;
    Transform& t = dial.transform();

    // A soft shade under the frame lifts the dial off the sky, and the frame keeps every zone
    // colour readable on any sky from day blue to night.
    Image& shade = Arc(t, "Shade", kFrameOuter + 6.f, kFrameInner - 6.f, kFrameShade);
    shade.rectTransform()->SetAnchoredPosition({0.f, kPivotY - 12.f});
    Arc(t, "Frame", kFrameOuter, kFrameInner, kFrame);
    RectDef base = RectDef::At({0.5f, 0.f}, {0.f, kPivotY - 14.f}, {2.f * kFrameOuter + 16.f, 34.f});
    Shape(t, "Base", base, Darker(kFrame, 0.85f), 17.f);

    // The zones, as the configuration lists them, widest first, each drawn over the last.
    RectDef band = RectDef::At({0.5f, 0.f}, {0.f, kPivotY}, {2.f * kZoneOuter, kZoneBandHeight});
    band.pivot = {0.5f, 0.f};
    d.zones = &ui::CreateElement(t, "Zones", band).transform();
    // A gloss over the outer part of the band and a light rim along its inner edge.
    Arc(t, "Gloss", kZoneOuter - 8.f, kZoneOuter - 52.f, Color(1.f, 1.f, 1.f, 0.2f));
    Arc(t, "InnerRim", kZoneInner + 4.f, kZoneInner - 2.f, Color(1.f, 1.f, 1.f, 0.55f));

    // A pane of frosted glass inside the frame: the dial reads as one solid gauge.
    Arc(t, "Glass", kFrameInner, 0.f, Color(1.f, 1.f, 1.f, 0.32f));

    // The needle turns about the pivot: at 90 degrees it points straight up, and it sweeps from
    // the left end (180) to the right end (0). White on a dark outline, it reads over every zone.
    RectDef pivot = RectDef::At({0.5f, 0.f}, {0.f, kPivotY}, {0.f, 0.f});
    GameObject& arrow = ui::CreateElement(t, "Arrow", pivot);
    arrow.transform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    d.arrow = &arrow.transform();
    auto along = [](float from, float to, float thickness) {
        RectDef r = RectDef::At({0.5f, 0.5f}, {from, 0.f}, {to - from, thickness});
        r.pivot = {0.f, 0.5f};
        return r;
    };
    Shape(arrow.transform(), "NeedleOutline", along(-34.f, kNeedleReach + 6.f, 42.f), kFrame, 21.f);
    Shape(arrow.transform(), "Needle", along(-28.f, kNeedleReach, 28.f), kNeedle, 14.f);

    GameObject& hub = ui::CreateElement(t, "Hub", RectDef::At({0.5f, 0.f}, {0.f, kPivotY}, {112.f, 112.f}));
    d.hub = &hub.transform();
    Shape(hub.transform(), "Rim", RectDef::Stretch(), kFrame, 56.f);
    Shape(hub.transform(), "Face", RectDef::Stretch(16.f), Color::White(), 40.f);
    Shape(hub.transform(), "Cap", RectDef::Stretch(36.f), kGold, 20.f);
    return d;
}

struct Bar {
    GameObject* root = nullptr;
    Image* fill = nullptr;
};

Bar BuildBar(Transform& parent) {
    Bar b;
    // Left of centre, so that the bar and its goal medal stand centred together and keep clear
    // of the fuel gauge along the screen's right edge.
    GameObject& bar = ui::CreateElement(parent, "ProgressBar", RectDef::At({0.5f, 1.f}, {-56.f, -70.f}, {640.f, 64.f}));
    b.root = &bar;
    Transform& t = bar.transform();
    Image& track = Panel(t, "Track", RectDef::Stretch(), kFrame, 32.f, 0.f, 0.3f);
    track.raycastTarget = false;
    Shape(t, "Well", RectDef::Stretch(8.f), Darker(kFrame, 0.7f), 24.f);
    Image& fill = Shape(t, "Fill", RectDef::Stretch(10.f), kBarFill, 22.f);
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    fill.fillOrigin = 0;
    fill.fillAmount = 0.f;
    b.fill = &fill;
    RectDef gloss = RectDef::Stretch(14.f);
    gloss.anchorMin = {0.f, 0.5f};
    gloss.sizeDelta = {-28.f, -16.f};
    gloss.anchoredPosition = {0.f, 4.f};
    Shape(t, "Gloss", gloss, Color(1.f, 1.f, 1.f, 0.22f), 8.f);

    // The goal at the far end: a star on a gold medal.
    GameObject& goal = ui::CreateElement(t, "Goal", RectDef::At({1.f, 0.5f}, {34.f, 0.f}, {118.f, 118.f}));
    Image& medal = Panel(goal.transform(), "Medal", RectDef::Stretch(), kFrame, 59.f, 0.f, 0.3f);
    medal.raycastTarget = false;
    Shape(goal.transform(), "Gold", RectDef::Stretch(9.f), kGold, 50.f);
    IconImage(goal.transform(), "Star", RectDef::Stretch(20.f), IconKind::Star);
    return b;
}

}  // namespace

FuelMinigameUi BuildFuelMinigameUi(Transform& parent, game::FuelPresenter* fuelPresenter) {
    RegisterZoneTemplate();
    FuelMinigameUi out;
    GameObject& root = ui::CreateElement(parent, "FuelMinigame", RectDef::Stretch());
    root.SetActive(false);  // wired completely before its behaviours wake

    Dial dial = BuildDial(root.transform());
    Bar bar = BuildBar(root.transform());

    // The behaviours sit on the root, which stays active; the dial and the bar are shown and
    // hidden through their own fades, and stay hidden until the minigame starts.
    auto& needle = root.Add<game::SemicircleWithArrowVisualizer>();
    needle._arrow = dial.arrow;
    needle._rootProvider = FadeRoot(*dial.root, 0.25f);
    dial.root->SetActive(false);

    auto& filler = root.Add<game::TweenedImageFiller>();
    filler.SetFillingImage(bar.fill);
    filler._duration = 0.35f;
    filler._ease = Ease::OutCubic;
    filler._rootProvider = FadeRoot(*bar.root, 0.25f);
    bar.root->SetActive(false);

    auto& pendulum = root.Add<game::Pendulum>();
    pendulum._visualizer = &needle;
    auto& ranges = root.Add<game::RangeHandler>();
    ranges._root = dial.zones;
    ranges._rangeTemplate = kMinigameZoneTemplate;
    ranges._rotateNode = dial.arrow;
    auto& progress = root.Add<game::FuelMinigameProgress>();
    progress._visualizer = &filler;
    auto& minigame = root.Add<game::FuelMinigame>();
    minigame._ranges = &ranges;
    minigame._pendulum = &pendulum;
    minigame._progress = &progress;
    minigame._fuelPresenter = fuelPresenter;

    // The dial pops in when the minigame starts, and every accepted tap gives it and its hub
    // a small punch.
    Ref<Transform> dialRef(&dial.root->transform()), hubRef(dial.hub), barRef(&bar.root->transform());
    minigame.onStarted.AddPersistentListener([dialRef, barRef] {
        for (const Ref<Transform>& t : {dialRef, barRef}) {
            if (!t) continue;
            Tween::KillTweensOf(*t);
            t->SetLocalScale({0.85f, 0.85f, 1.f});
            Tween::Scale(*t, 1.f, 0.35f).SetEase(Ease::OutBack);
        }
    });
    minigame._onTap.AddPersistentListener([dialRef, hubRef] {
        if (dialRef) {
            Tween::KillTweensOf(*dialRef, true);
            Tween::PunchScale(*dialRef, {0.04f, 0.04f, 0.f}, 0.25f, 6, 0.6f);
        }
        if (hubRef) {
            Tween::KillTweensOf(*hubRef, true);
            Tween::PunchScale(*hubRef, {0.25f, 0.25f, 0.f}, 0.3f, 6, 0.7f);
        }
    });

    root.SetActive(true);
    out.minigame = &minigame;
    out.progress = &progress;
    out.pendulum = &pendulum;
    out.ranges = &ranges;
    return out;
}

void BindMinigame(game::MinigameBase& minigame, game::GameState& state) {
    Ref<game::MinigameBase> target(&minigame);
    state.onEnter.AddPersistentListener([target] {
        if (target) target->Activate();
    });
    state.onExit.AddPersistentListener([target] {
        if (target) target->Deactivate();
    });
}

}  // namespace content
