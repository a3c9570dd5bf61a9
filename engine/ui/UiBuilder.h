#pragma once
// Shortcuts for the code that builds scenes: an overlay canvas, elements with their
// rectangles, images, text, and buttons in the game's look (a rounded face standing on a
// darker lower edge over a soft shadow, with a white label that sinks with the face).
//
//   Canvas& hud = ui::CreateCanvas("Hud");
//   Button& play = ui::CreateButton(hud.transform(), "PlayButton",
//                                   RectDef::At({0.5f, 0.f}, {0.f, 260.f}, {560.f, 180.f}),
//                                   Color::Hex(0x3ccf5a), "PLAY");
//   play.onClick.AddPersistentListener([] { ... });
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// A screen overlay canvas as a new root object of the scene being built (or the active one).
Canvas& CreateCanvas(std::string_view name, int sortingOrder = 0);
// A new child element with a RectTransform.
GameObject& CreateElement(Transform& parent, std::string_view name, const RectDef& rect);
Image& CreateImage(Transform& parent, std::string_view name, const RectDef& rect, Color color = Color::White(),
                   std::shared_ptr<Sprite> sprite = nullptr);
Text& CreateText(Transform& parent, std::string_view name, const RectDef& rect, std::string text, float size = 64.f,
                 Color color = Color::White());

// A rounded shape; lowerEdge > 0 stands it on a darker edge, a shadow colour adds a soft drop
// shadow.
std::shared_ptr<Sprite> RoundedSprite(float cornerRadius, float lowerEdge = 0.f, Color shadow = Color::Clear());

// A button of the game's look, sized by `rect`; its label is the child "Label".
Button& CreateButton(Transform& parent, std::string_view name, const RectDef& rect, Color face, std::string label);

}  // namespace engine::ui
