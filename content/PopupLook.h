#pragma once
// The look the popups share with the boot screen, the store and the game screen's interface:
// the palette, the icons painted at run time, titles, body texts, panels, buttons and counters.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace content {

namespace look {

using engine::Color;

inline constexpr Color kInk = Color::Hex(0x3b3f6e);        // body text on light faces
inline constexpr Color kSoftInk = Color::Hex(0x6b6785);    // small print, still 5:1 on a card
inline constexpr Color kCard = Color::Hex(0xfff8ec);       // popup faces
inline constexpr Color kWell = Color::Hex(0xf2e4cf);       // inset rows on a card
inline constexpr Color kGreen = Color::Hex(0x43c96a);      // go: play, accept, continue
inline constexpr Color kBlue = Color::Hex(0x4aa3ff);       // calm: pause, settings, info
inline constexpr Color kOrange = Color::Hex(0xff9a3c);     // retry, restart, launch
inline constexpr Color kRed = Color::Hex(0xff5f6d);        // a lost level
inline constexpr Color kPurple = Color::Hex(0x8f6bff);     // settings
inline constexpr Color kGold = Color::Hex(0xffc02e);       // a won level, coins
inline constexpr Color kHudPill = Color::Hex(0x2b2f4a);    // the HUD's counters and labels over the scene

enum class IconKind { Coin, Gear, Speaker, Note, Star, Rocket, Rays, Cloud, SwitchOn, SwitchOff };
// A sprite of a run-time painted icon, painted once per engine and shared.
std::shared_ptr<engine::Sprite> Icon(IconKind kind);

// The level as the player counts it, "LEVEL 7": the displayed level counter (LEVELNUM) in
// whole numbers, as the autoplay bot prints it.
std::string LevelTitle(double levelCounter);

// Keeps a text showing what `read` gives, read again every frame: the saved counters change
// under the interface (the win popup pays the coins, the next level counts on), and the texts
// that show them follow without anyone telling them.
class LiveText : public engine::Behaviour {
public:
    engine::Ref<engine::Text> _text;      // the builder sets it
    std::function<std::string()> _read;  // the builder sets it
    void OnCreate() override { Refresh(); }
    void OnLateFrame() override { Refresh(); }
    void Refresh();
};
// Puts a LiveText on `text`'s object.
LiveText& ShowLive(engine::Text& text, std::function<std::string()> read);

// A darker shade of a colour (for outlines and edges).
Color Darker(Color c, float f = 0.7f);

// A rounded face with a darker lower edge and a soft shadow.
engine::Image& Panel(engine::Transform& parent, std::string_view name, const engine::RectDef& rect, Color face,
                     float radius, float lowerEdge = 0.f, float shadowAlpha = 0.f);
engine::Image& IconImage(engine::Transform& parent, std::string_view name, const engine::RectDef& rect, IconKind kind);
// White, outlined heading text.
engine::Text& Heading(engine::Transform& parent, std::string_view name, const engine::RectDef& rect, std::string text,
                      float size, Color outline);
// Body text in ink, wrapped and shrunk to fit.
engine::Text& Body(engine::Transform& parent, std::string_view name, const engine::RectDef& rect, std::string text,
                   float size, Color color = kInk);
// A big button of the game's look; touches on its label and icon reach the button.
engine::Button& BigButton(engine::Transform& parent, std::string_view name, const engine::RectDef& rect, Color face,
                          std::string label);
// A square button showing an icon instead of a label.
engine::Button& IconButton(engine::Transform& parent, std::string_view name, const engine::RectDef& rect, Color face,
                           IconKind kind, float iconScale = 0.62f);
// The same with a picture of its own.
engine::Button& IconButton(engine::Transform& parent, std::string_view name, const engine::RectDef& rect, Color face,
                           std::shared_ptr<engine::Sprite> icon, float iconScale = 0.62f);
// A rounded inset on a card showing a coin and a number; returns the number's text.
engine::Text& CoinCounter(engine::Transform& face, engine::Vector2 position, engine::Vector2 size, std::string initial);
// An on/off switch: a grey track with the knob on the left, a green one with the knob on the
// right while it is on.
engine::Toggle& Switch(engine::Transform& parent, std::string_view name, const engine::RectDef& rect);

}  // namespace look
}  // namespace content
