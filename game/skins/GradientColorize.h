#pragma once
// Four-corner gradient backgrounds. Before the first frame each behaviour paints its four
// colours into the corners of a 2 x 2 texture (clamped, bilinear) and hands it to its
// background, whose stretching blends the corners smoothly across the whole rectangle:
// GradientColorize to a raw image, GradientColorizeSprite to an image as a sprite.
#include <memory>

#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "game/common/Common.h"

namespace game {

class GradientColorize : public Behaviour {
public:
    Ref<RawImage> BackgroundRawImage;  // set by the builder that adds it (the boot scene's sky)
    Color LeftDownColor = Color::White();
    Color LeftUpColor = Color::White();
    Color RightDownColor = Color::White();
    Color RightUpColor = Color::White();

    void OnFirstFrame() override;
    const std::shared_ptr<Texture>& texture2d() const { return _texture2d; }

private:
    std::shared_ptr<Texture> _texture2d;
};

class GradientColorizeSprite : public Behaviour {
public:
    Ref<Image> BackgroundImage;  // set by the builder that adds it
    Color LeftDownColor = Color::White();
    Color LeftUpColor = Color::White();
    Color RightDownColor = Color::White();
    Color RightUpColor = Color::White();

    void OnFirstFrame() override;
    const std::shared_ptr<Texture>& texture2d() const { return _texture2d; }

private:
    std::shared_ptr<Texture> _texture2d;
};

}  // namespace game
