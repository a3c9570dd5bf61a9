/*
 * Paints the interface's icons in code and builds the shared pieces the popups are assembled from:
 * panels, headings, body text, buttons, switches and coin counters. The painters describe shapes
 * as signed distances in pixels, negative inside, with y pointing up: min joins shapes, max keeps
 * their overlap, and subtracting a number grows one by that much. Later fills cover earlier ones,
 * so their order matters. Icon turns a painter's texture into a cached sprite, which the widget
 * builders place as children of the given parent. The builders return references, so callers can
 * adjust colour, alignment or wrapping and attach listeners.
 */
#include "content/PopupLook.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/Painter.h"
#include "engine/ui/UiBuilder.h"

namespace content {

using namespace engine;

// ---------------------------------------------------------------- icons

namespace look {
namespace {

std::shared_ptr<Texture> PaintCoin() {
    return PaintedWhenShown(128, 128, "Coin", [=](Painter& p) {
        const Vector2 c{64, 64};
        p.Fill([&](Vector2 q) { return Circle(q, c, 60); }, Color::Hex(0xe39410));
        // The face sits 4 higher than the rim and is 6 smaller, so the dark rim shows 10 pixels
        // below it but only 2 above, which reads as thickness.
        p.Fill([&](Vector2 q) { return Circle(q, c + Vector2{0, 4}, 54); }, Color::Hex(0xffc93c));
        // The absolute distance to a circle of 42, less 3, leaves a ring from radius 39 to 45.
        p.Fill([&](Vector2 q) { return std::fabs(Circle(q, c + Vector2{0, 4}, 42)) - 3.f; }, Color::Hex(0xf0a81e));
        p.Fill([&](Vector2 q) { return Star5(q, c + Vector2{0, 2}, 28, 0.48f) - 2.f; }, Color::Hex(0xfff2b0));
    });
}

std::shared_ptr<Texture> PaintGear() {
    return PaintedWhenShown(128, 128, "Gear", [=](Painter& p) {
        const Vector2 c{64, 64};
        p.Fill(
            [&](Vector2 q) {
                const Vector2 d = q - c;
                const float angle = std::atan2(d.y, d.x);
                // The cosine peaks eight times per turn, one tooth each. Scaling it and clamping
                // to 0..1 flattens the tops and gaps and leaves short slanted flanks between them.
                const float tooth = std::clamp(std::cos(8.f * angle) * 2.2f + 0.4f, 0.f, 1.f);
                // The rim lies at radius 40 in a gap and at 54 on a tooth.
                const float outer = glm::length(d) - (40.f + 14.f * tooth);
                // The negated distance to a circle of 17 is positive inside it, so max cuts the
                // hub hole out of the gear.
                return std::max(outer, -(glm::length(d) - 17.f));
            },
            Color::White());
    });
}

std::shared_ptr<Texture> PaintSpeaker() {
    return PaintedWhenShown(128, 128, "Speaker", [=](Painter& p) {
        const Color ink = Color::White();
        p.Fill([&](Vector2 q) { return Box(q, {30, 64}, {13, 18}, 4); }, ink);
        p.Fill([&](Vector2 q) { return Convex(q, {{36, 48}, {66, 22}, {66, 106}, {36, 80}}) - 3.f; }, ink);
        p.Fill([&](Vector2 q) { return Arc(q, {62, 64}, 22, 9, 48); }, ink);
        p.Fill([&](Vector2 q) { return Arc(q, {62, 64}, 42, 9, 48); }, ink);
    });
}

std::shared_ptr<Texture> PaintNote() {
    return PaintedWhenShown(128, 128, "Note", [=](Painter& p) {
        const Color ink = Color::White();
        p.Fill([&](Vector2 q) { return Circle(q, {36, 30}, 16); }, ink);
        p.Fill([&](Vector2 q) { return Circle(q, {88, 42}, 16); }, ink);
        // The stems start at the centres of their note heads, at y 30 and 42, so no gap shows
        // where they meet.
        p.Fill([&](Vector2 q) { return Box(q, {48, 66}, {4.5f, 36}, 2); }, ink);
        p.Fill([&](Vector2 q) { return Box(q, {100, 78}, {4.5f, 36}, 2); }, ink);
        // The slanted beam is 14 high and spans x 44 to 104.5, about the outer edges of the two
        // stems.
        p.Fill([&](Vector2 q) { return Convex(q, {{44, 92}, {104.5f, 106}, {104.5f, 120}, {44, 106}}); }, ink);
    });
}

std::shared_ptr<Texture> PaintStar() {
    return PaintedWhenShown(176, 176, "Star", [=](Painter& p) {
        const Vector2 c{88, 84};
        p.Fill([&](Vector2 q) { return Star5(q, c, 80, 0.5f) - 5.f; }, Color::Hex(0xe08a0b));
        p.Fill([&](Vector2 q) { return Star5(q, c + Vector2{0, 2}, 70, 0.5f) - 3.f; }, Color::Hex(0xffc83a));
        // The upper left half catches the light.
        p.Fill(
            [&](Vector2 q) {
                const Vector2 d = q - c;
                // The second term is the distance to the diagonal through the centre, negative
                // where y exceeds x; 0.7071 keeps it in pixels. Max with the face's own distance
                // keeps the highlight from spilling over the outline.
                return std::max(Star5(q, c + Vector2{0, 2}, 70, 0.5f) - 3.f, (d.x - d.y) * 0.7071f);
            },
            Color::Hex(0xffe27a));
    });
}

std::shared_ptr<Texture> PaintRocket() {
    return PaintedWhenShown(256, 256, "Rocket", [=](Painter& p) {
        const Color ink = Color::Hex(0x3b3f6e);
        auto body = [](Vector2 q) {
            // The overlap of two circles of radius 174 whose centres lie 126 to either side of x
            // 128. At y 130 the hull is 2 * (174 - 126) = 96 wide, and it comes to a point 120
            // higher, at y 250.
            const float lens = std::max(Circle(q, {128.f + 126.f, 130.f}, 174.f), Circle(q, {128.f - 126.f, 130.f}, 174.f));
            // Cuts the lens off flat below y 86, where the nozzle takes over.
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
        // All parts joined and grown by 6 form one silhouette. Painted before the parts, it shows
        // only as an outline around the whole rocket, not as lines between hull and fins.
        p.Fill([&](Vector2 q) { return std::min({body(q), leftFin(q), rightFin(q), nozzle(q)}) - 6.f; }, ink);
        p.Fill(nozzle, Color::Hex(0x6c7191));
        p.Fill(leftFin, Color::Hex(0xff5a5f));
        p.Fill(rightFin, Color::Hex(0xff5a5f));
        // The hull comes after fins and nozzle so that it hides their inner ends.
        p.Fill(body, Color::Hex(0xf5f7ff));
        p.Fill([&](Vector2 q) { return std::max(body(q), q.x - 142.f); }, Color::Hex(0xdfe4f5));  // shade on the right
        p.Fill([&](Vector2 q) { return std::max(body(q), 198.f - q.y); }, Color::Hex(0xff5a5f));  // nose
        // A band 14 high around y 106. Like the nose, it is painted after the shade and so keeps
        // one even red across the hull.
        p.Fill([&](Vector2 q) { return std::max(body(q), std::fabs(q.y - 106.f) - 7.f); }, Color::Hex(0xff5a5f));
        p.Fill([](Vector2 q) { return Circle(q, {128, 152}, 26); }, ink);
        p.Fill([](Vector2 q) { return Circle(q, {128, 152}, 19); }, Color::Hex(0x7fd3ff));
        p.Fill([](Vector2 q) { return Circle(q, {121, 159}, 6); }, Color(1, 1, 1, 0.9f));
    });
}

std::shared_ptr<Texture> PaintRays() {
    return PaintedWhenShown(256, 256, "Rays", [=](Painter& p) {
        p.Each([](Vector2 q) {
            const Vector2 d = q - Vector2{128, 128};
            const float r = glm::length(d) / 128.f;
            // Twelve rays per turn; the factor 3 with the clamp makes their sides steep instead of
            // a smooth wave.
            const float ray = std::clamp(std::cos(12.f * std::atan2(d.y, d.x)) * 3.f + 0.5f, 0.f, 1.f);
            // Reaches zero at radius 128, so the square's corners stay empty and no edge shows
            // while the win popup turns the picture.
            const float fade = std::clamp(1.f - r, 0.f, 1.f);
            // The first term is the rays, the second a glow that also fills the gaps. Halfway out,
            // fade is 0.5: alpha is about 0.26 on a ray and 0.04 between rays.
            return Color(1, 1, 1, ray * fade * fade * 0.85f + fade * fade * fade * 0.35f);
        });
    });
}

std::shared_ptr<Texture> PaintCloud() {
    return PaintedWhenShown(256, 128, "Cloud", [=](Painter& p) {
        p.Fill(
            [](Vector2 q) {
                // Three puffs joined by a rounded box. The box reaches down to y 14, lower than
                // any of the circles, which gives the cloud its flat base.
                return std::min({Circle(q, {76, 54}, 38), Circle(q, {126, 70}, 50), Circle(q, {178, 56}, 38),
                                 Box(q, {128, 40}, {96, 26}, 26)});
            },
            Color::White());
    });
}

std::shared_ptr<Texture> PaintSwitch(bool on) {
    return PaintedWhenShown(200, 104, on ? "SwitchOn" : "SwitchOff", [=](Painter& p) {
        auto pill = [](Vector2 q) { return Box(q, {100, 52}, {96, 48}, 48); };
        p.Fill(pill, on ? Color::Hex(0x3bb85e) : Color::Hex(0xb9b0a3));
        // The lighter face is the pill shrunk by 6 and kept only above y 40, leaving a darker rim
        // that is thickest at the bottom.
        p.Fill([&](Vector2 q) { return std::max(pill(q) + 6.f, 40.f - q.y); }, on ? Color::Hex(0x4fd674) : Color::Hex(0xd3cbc0));
        // The knob positions mirror each other about the middle, x 100. Both states share the same
        // pill, so the on picture covers the off one exactly.
        const float x = on ? 148.f : 52.f;
        // Dividing the distance by 4 makes it change more slowly across the edge, which blurs the
        // shade.
        p.Fill([&](Vector2 q) { return Circle(q, {x, 46}, 40) / 4.f; }, Color(0, 0, 0, 0.16f));  // soft shade
        p.Fill([&](Vector2 q) { return Circle(q, {x, 52}, 38); }, Color::White());
    });
}

}  // namespace

std::shared_ptr<Sprite> Icon(IconKind kind) {
    // Painted once per engine: every popup copy shows the same textures.
    return MadeOnce(kind, [kind] {
        std::shared_ptr<Texture> t;
        // Each IconKind needs a case here: the texture is dereferenced for its name right after
        // the switch.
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

// The counter is a double and the cast drops its fraction, so 7.9 gives "LEVEL 7".
std::string LevelTitle(double levelCounter) { return "LEVEL " + std::to_string(static_cast<int>(levelCounter)); }

// Calls the reader every time but assigns only when the string differs, so an unchanged text is
// left untouched. Does nothing until both text and reader are set.
void LiveText::Refresh() {
    if (!_text || !_read) return;
    std::string now = _read();
    if (_text->text != now) _text->text = std::move(now);
}

// Keeps the reader in a component on the text's own object, so whatever it captures must stay
// valid as long as it can be called.
LiveText& ShowLive(Text& text, std::function<std::string()> read) {
    LiveText& live = text.gameObject().Add<LiveText>();
    live._text = &text;
    live._read = std::move(read);
    // Fills the text at once, so the placeholder it was built with is replaced before this
    // returns.
    live.Refresh();
    return live;
}

// Scales the colour channels and keeps alpha: 0.5 halves the brightness. Nothing is clamped, so f
// is meant to lie between 0 and 1.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Image& Panel(Transform& parent, std::string_view name, const RectDef& rect, Color face, float radius, float lowerEdge,
             float shadowAlpha) {
    auto sprite = ui::RoundedSprite(radius, lowerEdge, Color(0.1f, 0.08f, 0.25f, shadowAlpha));
    // The shadow falls as far as the lower edge is deep, but at least 6, so flat panels still lift
    // off. The popup card, with radius 64 and edge 20, gets an offset of 20 and a softness of 32.
    sprite->shadow.offset = {0.f, -std::max(6.f, lowerEdge)};
    sprite->shadow.softness = std::max(12.f, radius * 0.5f);
    return ui::CreateImage(parent, name, rect, face, sprite);
}

Image& IconImage(Transform& parent, std::string_view name, const RectDef& rect, IconKind kind) {
    // White leaves the painted colours as they are; callers tint afterwards, as the win popup does
    // for unearned stars.
    Image& img = ui::CreateImage(parent, name, rect, Color::White(), Icon(kind));
    // Taps pass through to whatever lies beneath, such as the switch track under its "On" picture.
    img.raycastTarget = false;
    return img;
}

Text& Heading(Transform& parent, std::string_view name, const RectDef& rect, std::string text, float size, Color outline) {
    Text& t = ui::CreateText(parent, name, rect, std::move(text), size, Color::White());
    t.bestFit = true;
    t.wrap = false;
    t.minSize = 24.f;
    t.raycastTarget = false;
    // Outline and shadow grow with the nominal size: 80 gives 5.6, rounded to 6.
    t.outlineWidth = std::round(size * 0.07f);
    t.outlineColor = outline;
    t.shadowOffset = {0.f, -std::round(size * 0.07f)};
    t.shadowColor = Color(outline.r * 0.8f, outline.g * 0.8f, outline.b * 0.8f, 0.6f);
    return t;
}

// Leaves wrapping at the text's default, so callers with a single-line value turn it off
// themselves.
Text& Body(Transform& parent, std::string_view name, const RectDef& rect, std::string text, float size, Color color) {
    Text& t = ui::CreateText(parent, name, rect, std::move(text), size, color);
    t.bestFit = true;
    t.minSize = 24.f;
    t.lineSpacing = 1.1f;
    t.raycastTarget = false;
    return t;
}

// The terms popup looks up the label again as the child "Label" to restyle it, so that name must
// remain.
Button& BigButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, std::string label) {
    return ui::CreateButton(parent, name, rect, face, std::move(label));
}

// Passing a sprite instead of a kind selects the overload below, which does the work.
Button& IconButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, IconKind kind, float iconScale) {
    return IconButton(parent, name, rect, face, Icon(kind), iconScale);
}

Button& IconButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, std::shared_ptr<Sprite> icon,
                   float iconScale) {
    Button& b = ui::CreateButton(parent, name, rect, face, "");
    // Takes the height from sizeDelta, so the rect must have a fixed size rather than stretch. For
    // 170 the edge is 19, and the icon is raised by 9.5 to look centred on the face above it.
    const float edge = std::round(rect.sizeDelta.y * 0.11f);
    Image& img = ui::CreateImage(b.transform(), "Icon", RectDef::Centered(rect.sizeDelta * iconScale, {0.f, edge * 0.5f}),
                                 Color::White(), std::move(icon));
    img.raycastTarget = false;
    return b;
}

Toggle& Switch(Transform& parent, std::string_view name, const RectDef& rect) {
    // The off picture is the track itself and stays in place; the on picture lies over it as the
    // toggle's graphic.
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
    // A radius of half the height gives fully round ends.
    Image& well = Panel(face, "Coins", RectDef::At({0.5f, 1.f}, position, size), kWell, size.y * 0.5f);
    // With height 120 the coin is 104 across and centred 66 from the left, so it covers 14 to 118.
    IconImage(well.transform(), "Coin", RectDef::At({0.f, 0.5f}, {size.y * 0.5f + 6.f, 0.f}, Vector2{size.y - 16.f}),
              IconKind::Coin);
    Text& value = Body(well.transform(), "Value", RectDef::Stretch(), std::move(initial), size.y * 0.5f);
    value.rectTransform()->Set([&] {
        RectDef r = RectDef::Stretch();
        r.anchorMin = {0.f, 0.f};
        // On a stretched rect a negative sizeDelta is an inset. Together with the shift to the
        // right it leaves size.y + 20 free on the left for the coin and 10 on the right: in a 420
        // by 120 counter the number spans 140 to 410.
        r.sizeDelta = {-(size.y + 30.f), -16.f};
        r.anchoredPosition = {(size.y + 10.f) * 0.5f, 0.f};
        return r;
    }());
    value.wrap = false;
    return value;
}

}  // namespace look

}  // namespace content
