/*
 * Draws an image back to front: a textured sprite goes out in one call and is done, while a flat
 * shape may get a shadow, then either a partial fill or a face with its lower edge.
 */
#include "engine/ui/Image.h"

#include "engine/core/StateDigest.h"

#include <algorithm>

namespace engine {

void Image::Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const {
    const Color c = DrawColor(alpha);
    if (c.a <= 0.f) return;
    const bool filled = type == ImageType::Filled;
    if (filled && fillAmount <= 0.f) return;
    const ImageFill fill = filled ? ImageFill{fillMethod, fillOrigin, fillAmount, fillClockwise} : ImageFill{};
    const Sprite* s = sprite.get();
    if (s && s->texture) {
        renderer.DrawImage(transform, rect, s->texture.get(), c, fill, s->style.cornerRadius, s->UvRect());
        return;
    }
    // A copy, because the sprite is shared between images and the edge values are changed below.
    UiRectStyle style = s ? s->style : UiRectStyle{};
    if (s && s->shadow.color.a > 0.f) {
        const Sprite::Shadow& sh = s->shadow;
        UiRectStyle soft;
        soft.cornerRadius = style.cornerRadius;
        soft.softness = sh.softness;
        // The shadow keeps its own colour untinted and only fades with the face.
        const Color sc{sh.color.r, sh.color.g, sh.color.b, sh.color.a * _stateTint.a * _toggleAlpha * alpha};
        renderer.DrawRect(transform, {rect.x + sh.offset.x, rect.y + sh.offset.y, rect.width, rect.height}, sc, soft);
    }
    if (filled) {
        renderer.DrawImage(transform, rect, nullptr, c, fill, style.cornerRadius);
        return;
    }
    if (style.lowerEdgeColor.a > 0.f) {
        // An edge colour of its own still fades and darkens with the face.
        const Color e = style.lowerEdgeColor;
        style.lowerEdgeColor = {e.r * _stateTint.r, e.g * _stateTint.g, e.b * _stateTint.b,
                                e.a * _stateTint.a * _toggleAlpha * alpha};
    }
    Rect r = rect;
    if (_sink > 0.f && style.lowerEdge > 0.f) {
        // Pressed: the face sinks over the darker edge, which stays where it stands.
        const float d = std::min(_sink, style.lowerEdge);
        r.height -= d;
        style.lowerEdge -= d;
    }
    renderer.DrawRect(transform, r, c, style);
}

// A missing sprite enters the digest as empty text.
void Image::DigestState(StateDigest& d) const {
    Graphic::DigestState(d);
    d.Text(sprite ? sprite->name : std::string_view{});
    d.Int(static_cast<int>(type));
    d.Int(static_cast<int>(fillMethod));
    d.Int(fillOrigin);
    d.Float(fillAmount);
    d.Flag(fillClockwise);
}

}  // namespace engine
