#pragma once
// RawImage: a texture (made at run time, or loaded) stretched over the element's rectangle,
// showing the part `uvRect` of it; the texture's own filter and wrap modes apply.
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;  // none: a plain rectangle in the colour
    Rect uvRect{0.f, 0.f, 1.f, 1.f};

    void Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const override;
    void DigestState(StateDigest& d) const override;
};

}  // namespace engine
