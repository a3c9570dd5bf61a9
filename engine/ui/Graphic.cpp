/*
 * Builds sprites, works out the colour a graphic is drawn with, and draws raw images. DrawColor is
 * the shared step, and a raw image whose alpha comes to 0 is not sent to the renderer.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/StateDigest.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Rect Sprite::UvRect() const {
    if (!texture || rect.width <= 0.f || rect.height <= 0.f) return {0.f, 0.f, 1.f, 1.f};
    const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
    // A 64 x 64 rect at (64, 32) in a 256 x 128 texture gives (0.25, 0.25, 0.25, 0.5).
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect, Vector2 pivot) {
    auto s = std::make_shared<Sprite>();
    // The name is read before the pointer is moved from.
    if (texture) s->name = texture->name;
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    return s;
}

std::shared_ptr<Sprite> Sprite::Shape(const UiRectStyle& style, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->style = style;
    return s;
}

RectTransform* Graphic::rectTransform() const { return Get<RectTransform>(); }

// `alpha` touches only the fourth channel: a colour alpha of 0.8, a tint alpha of 0.5 and a group
// alpha of 0.5 draw at 0.2 while the toggle alpha is 1.
Color Graphic::DrawColor(float alpha) const {
    return {color.r * _stateTint.r, color.g * _stateTint.g, color.b * _stateTint.b,
            color.a * _stateTint.a * _toggleAlpha * alpha};
}

void RawImage::Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const {
    const Color c = DrawColor(alpha);
    if (c.a <= 0.f) return;
    renderer.DrawImage(transform, rect, texture.get(), c, {}, 0.f, uvRect);
}

void Graphic::DigestState(StateDigest& d) const {
    d.Rgba(color);
    d.Float(_toggleAlpha);
    d.Flag(raycastTarget);
}

void RawImage::DigestState(StateDigest& d) const {
    Graphic::DigestState(d);
    d.Text(texture ? texture->name : std::string_view{});
    d.Float(uvRect.x);
    d.Float(uvRect.y);
    d.Float(uvRect.width);
    d.Float(uvRect.height);
}

}  // namespace engine
