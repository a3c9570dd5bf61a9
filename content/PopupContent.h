#pragma once
// The game's popups as templates (start, pause, settings, win, lose, terms, unlock), and the look they
// share with the boot screen and the game screen's interface: the palette, the icons painted
// at run time, titles, body texts, panels and buttons.
//
// Every popup is a rounded card ("Window") that scales in with a slight overshoot and fades,
// played by an animator on the popup's root through an AnimatorRoot ("Open" and "Close").
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace content {

// The popups the game opens by name; each is a template of that name.
inline constexpr const char* kPopupNames[] = {"StartGamePopup", "PausePopup", "SettingsPopup", "WinPopup",
                                              "LosePopup",      "LicensePopup", "UnlockPopup"};
// The terms-of-use page the terms popup links to.
inline constexpr const char* kTermsOfUseUrl = "https://liftload.app/terms";

// Registers every popup template once per engine.
void RegisterPopupTemplates(engine::Engine& engine);

namespace look {

using engine::Color;

inline constexpr Color kInk = Color::Hex(0x3b3f6e);        // body text on light faces
inline constexpr Color kSoftInk = Color::Hex(0x8a86a0);    // small print
inline constexpr Color kCard = Color::Hex(0xfff8ec);       // popup faces
inline constexpr Color kWell = Color::Hex(0xf2e4cf);       // inset rows on a card
inline constexpr Color kGreen = Color::Hex(0x43c96a);      // go: play, accept, continue
inline constexpr Color kBlue = Color::Hex(0x4aa3ff);       // calm: pause, settings, info
inline constexpr Color kOrange = Color::Hex(0xff9a3c);     // retry, restart, launch
inline constexpr Color kRed = Color::Hex(0xff5f6d);        // a lost level
inline constexpr Color kPurple = Color::Hex(0x8f6bff);     // settings
inline constexpr Color kGold = Color::Hex(0xffc02e);       // a won level, coins

enum class IconKind { Coin, Gear, Speaker, Note, Star, Rocket, Rays, Cloud, SwitchOn, SwitchOff };
// A sprite of a run-time painted icon, painted once per engine and shared.
std::shared_ptr<engine::Sprite> Icon(IconKind kind);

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
// An on/off switch: a grey track with the knob on the left, a green one with the knob on the
// right while it is on.
engine::Toggle& Switch(engine::Transform& parent, std::string_view name, const engine::RectDef& rect);

}  // namespace look
}  // namespace content
