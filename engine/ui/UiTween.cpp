/*
 * Builds tweens from a getter, a setter and an owner, all naming the same component.
 */
#include "engine/ui/UiTween.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine {

Tween UiTween::Alpha(CanvasGroup* group, float end, float duration) {
    if (!group) return {};
    // The lambdas hold a bare pointer, so the component is also passed as the owner, which ties
    // the tween's life to it.
    return Tween::To<float>([group] { return group->alpha; }, [group](const float& a) { group->alpha = a; }, end, duration,
                            group);
}

Tween UiTween::Alpha(Graphic* graphic, float end, float duration) {
    if (!graphic) return {};
    // Only the alpha is written, so red, green and blue may change meanwhile. ColorTo writes all
    // four, so the two running on one graphic overwrite each other's alpha.
    return Tween::To<float>([graphic] { return graphic->color.a; }, [graphic](const float& a) { graphic->color.a = a; },
                            end, duration, graphic);
}

Tween UiTween::Fill(Image* image, float end, float duration) {
    if (!image) return {};
    return Tween::To<float>([image] { return image->fillAmount; }, [image](const float& f) { image->fillAmount = f; },
                            end, duration, image);
}

Tween UiTween::ColorTo(Graphic* graphic, const Color& end, float duration) {
    if (!graphic) return {};
    return Tween::To<Color>([graphic] { return graphic->color; }, [graphic](const Color& c) { graphic->color = c; }, end,
                            duration, graphic);
}

}  // namespace engine
