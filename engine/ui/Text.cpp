#include "engine/ui/Text.h"

#include <map>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace engine {

const std::shared_ptr<Font>& Text::DefaultFont() {
    // One font per assets root, kept for the run: glyph atlases are worth keeping.
    static std::map<std::string, std::shared_ptr<Font>> fonts;
    std::filesystem::path root = Resources::Root();
    if (root.empty()) root = std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets";
    const std::string path = (root / "fonts" / "Comfortaa-Bold.ttf").string();
    auto it = fonts.find(path);
    if (it == fonts.end()) {
        std::string error;
        auto font = Font::Load(path, &error);
        if (!font) Log::Error("the interface font could not be loaded: " + error);
        it = fonts.emplace(path, std::move(font)).first;
    }
    return it->second;
}

const Font* Text::UsedFont() const { return font ? font.get() : DefaultFont().get(); }

TextStyle Text::Style(float alpha) const {
    TextStyle s;
    s.size = fontSize;
    s.align = alignment;
    s.verticalAlign = verticalAlignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    s.bestFit = bestFit;
    s.minSize = minSize;
    s.color = DrawColor(alpha);
    const float fade = _stateTint.a * _toggleAlpha * alpha;  // outline and shadow fade with the face
    s.outlineWidth = outlineWidth;
    s.outlineColor = outlineColor;
    s.outlineColor.a *= fade;
    s.shadowOffset = shadowOffset;
    s.shadowColor = shadowColor;
    s.shadowColor.a *= fade;
    s.shadowSoftness = shadowSoftness;
    return s;
}

Vector2 Text::PreferredSize(float wrapWidth) const {
    const Font* f = UsedFont();
    return f ? f->Measure(text, fontSize, wrap ? wrapWidth : 0.f) : Vector2{0.f};
}

void Text::Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const {
    const Font* f = UsedFont();
    if (!f || text.empty()) return;
    const TextStyle s = Style(alpha);
    if (s.color.a <= 0.f) return;
    _renderedSize = renderer.DrawText(transform, rect, *f, text, s);
}

}  // namespace engine
