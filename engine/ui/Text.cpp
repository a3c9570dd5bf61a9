/*
 * Gathers a label's fields into a TextStyle and passes it to the renderer with the label's own
 * font or a default one shared per assets root. Measuring and drawing pick the font the same way,
 * through UsedFont. Draw stores the size the renderer returns, so renderedSize() keeps its earlier
 * value when a draw is skipped.
 */
#include "engine/ui/Text.h"

#include <map>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StateDigest.h"

namespace engine {

const std::shared_ptr<Font>& Text::DefaultFont() {
    // One font per assets root, kept for the run: glyph atlases are worth keeping. Asked for by
    // every label every frame, so the last answer is remembered.
    static std::map<std::filesystem::path, std::shared_ptr<Font>> fonts;
    static std::filesystem::path lastRoot;
    // Points into the map, which is sound because std::map never moves its elements on insertion
    // and nothing is erased here.
    static const std::shared_ptr<Font>* last = nullptr;
    const std::filesystem::path& root = Resources::Root();
    if (last && root == lastRoot) return *last;
    auto it = fonts.find(root);
    if (it == fonts.end()) {
        const std::filesystem::path dir = root.empty() ? std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets" : root;
        const std::string path = (dir / "fonts" / "Comfortaa-Bold.ttf").string();
        std::string error;
        auto font = Font::Load(path, &error);
        if (!font) Log::Error("the interface font could not be loaded: " + error);
        // A failed load is stored too, as null, so the error is logged once per root and the file
        // is not tried again on each call.
        it = fonts.emplace(root, std::move(font)).first;
    }
    lastRoot = root;
    last = &it->second;
    return *last;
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
    // These colours do not pass through DrawColor, so their alpha is scaled here: a shadow alpha
    // of 0.5 under a state tint alpha of 0.65 becomes 0.325, with the other factors at 1.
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
    // With wrap off the given width is ignored and 0 is passed. Best fit and line spacing play no
    // part in this measurement.
    return f ? f->Measure(text, fontSize, wrap ? wrapWidth : 0.f) : Vector2{0.f};
}

void Text::Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const {
    const Font* f = UsedFont();
    if (!f || text.empty()) return;
    const TextStyle s = Style(alpha);
    // Tests the face only, so a fully transparent face also drops the outline and shadow.
    if (s.color.a <= 0.f) return;
    _renderedSize = renderer.DrawText(transform, rect, *f, text, s);
}

// _renderedSize is left out, as it results from drawing and would differ between a run that draws
// and one that does not.
void Text::DigestState(StateDigest& d) const {
    Graphic::DigestState(d);
    d.Text(text);
    for (float f : {fontSize, minSize, lineSpacing, outlineWidth, shadowSoftness}) d.Float(f);
    d.Int(static_cast<int>(alignment));
    d.Int(static_cast<int>(verticalAlignment));
    d.Flag(wrap);
    d.Flag(bestFit);
    d.Rgba(outlineColor);
    d.Rgba(shadowColor);
    d.Vec(shadowOffset);
}

}  // namespace engine
