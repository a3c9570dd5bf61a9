#pragma once
// Text: a string in the game's rounded bold font (or another), laid out in the element's
// rectangle: aligned, wrapped at spaces, and shrunk to fit with best fit.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { color = Color::Hex(0x323232); }

    std::string text;
    std::shared_ptr<Font> font;  // none: the bundled font
    float fontSize = 48.f;       // element units
    TextAlign alignment = TextAlign::Center;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    bool wrap = true;
    bool bestFit = false;  // shrink, not below minSize, until the text fits
    float minSize = 10.f;
    float lineSpacing = 1.f;
    float outlineWidth = 0.f;  // element units; 0: none
    Color outlineColor = Color::Black();
    Vector2 shadowOffset{0.f, 0.f};  // element units
    Color shadowColor = Color::Clear();
    float shadowSoftness = 0.f;

    // The font drawn with: `font`, else the bundled one (null only if that is missing).
    const Font* UsedFont() const;
    // Size of the text unwrapped (or wrapped at `wrapWidth`), in element units.
    Vector2 PreferredSize(float wrapWidth = 0.f) const;
    // The size the last draw used (smaller than fontSize when best fit shrank it).
    float renderedSize() const { return _renderedSize; }

    // The game's bundled font (assets/fonts/Comfortaa-Bold.ttf), loaded once.
    static const std::shared_ptr<Font>& DefaultFont();

    void Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const override;
    void DigestState(StateDigest& d) const override;

private:
    TextStyle Style(float alpha) const;
    mutable float _renderedSize = 0.f;
};

}  // namespace engine
