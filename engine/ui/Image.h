#pragma once
// Image: a sprite (or a plain rectangle without one) stretched over the element's rectangle,
// either whole or filled: cut horizontally, vertically or as a pie of half or a full turn,
// showing `fillAmount` of it from `fillOrigin`.
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial 180: 0 bottom, 1 left,
    // 2 top, 3 right. Radial 360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.f;  // 0-1
    bool fillClockwise = true;

    void Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const override;
    void DigestState(StateDigest& d) const override;
};

}  // namespace engine
