#include "game/skins/GradientColorize.h"

namespace game {

namespace {
// Pixel (x, y) with row 0 at the bottom: (0, 0) the lower left corner.
std::shared_ptr<Texture> CornerTexture(const Color& leftDown, const Color& leftUp, const Color& rightDown,
                                       const Color& rightUp) {
    auto t = std::make_shared<Texture>(2, 2, TextureFormat::RGBA8);
    t->name = "Gradient";
    t->SetPixel(0, 0, leftDown);
    t->SetPixel(0, 1, leftUp);
    t->SetPixel(1, 0, rightDown);
    t->SetPixel(1, 1, rightUp);
    t->wrap = TextureWrap::Clamp;
    t->filter = TextureFilter::Bilinear;
    t->Apply();
    return t;
}
}  // namespace

void GradientColorize::OnFirstFrame() {
    _texture2d = CornerTexture(LeftDownColor, LeftUpColor, RightDownColor, RightUpColor);
    if (!BackgroundRawImage) {
        Log::Warning("GradientColorize on '" + gameObject().name + "' has no background raw image");
        return;
    }
    BackgroundRawImage->texture = _texture2d;
}

void GradientColorizeSprite::OnFirstFrame() {
    _texture2d = CornerTexture(LeftDownColor, LeftUpColor, RightDownColor, RightUpColor);
    if (!BackgroundImage) {
        Log::Warning("GradientColorizeSprite on '" + gameObject().name + "' has no background image");
        return;
    }
    // The sprite spans the whole texture, so all four corner colours reach the image's corners.
    BackgroundImage->sprite = Sprite::Create(_texture2d, {0.f, 0.f, 2.f, 2.f}, {0.f, 0.f});
}

}  // namespace game
