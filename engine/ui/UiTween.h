#pragma once
// Tween shortcuts for the interface: alpha of a canvas group or a graphic, the fill of an
// image, the colour of a graphic. Each tween belongs to the component it drives and dies with
// it without calling back. A null target gives an empty tween (its setters do nothing).
//
//   UiTween::Alpha(_target, 0.f, 0.25f).SetEase(Ease::InOutSine).SetLoops(2, Loop::Yoyo);
#include "engine/core/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;

class UiTween {
public:
    static Tween Alpha(CanvasGroup* group, float end, float duration);
    static Tween Alpha(Graphic* graphic, float end, float duration);
    static Tween Fill(Image* image, float end, float duration);
    static Tween ColorTo(Graphic* graphic, const Color& end, float duration);
};

}  // namespace engine
