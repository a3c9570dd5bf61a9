/*
 * Moves an image's fill over time or at once, and turns a needle; both start from PrepareValue, so
 * callers pass the raw value.
 */
#include "game/ui/ProgressVisualizers.h"

namespace game {

void TweenedImageFiller::UpdateFilling(float value, float duration, Callback onComplete) {
    float p = PrepareValue(value);
    _fillingTween.Kill();  // only the newest fill calls back
    Image* image = _fillingImage.Get();
    if (!image) return;
    _fillingTween = Tween::To<float>([image] { return image->fillAmount; }, [image](const float& v) { image->fillAmount = v; }, p,
                                     duration, image)
                        .SetEase(_ease)
                        .SetUpdate(TweenUpdate::Physics)
                        .OnComplete([this, p, onComplete] {
                            OnFillingCompleted(p);
                            if (onComplete) onComplete();
                        });
}

void TweenedImageFiller::UpdateFillingInstantly(float value) {
    float p = PrepareValue(value);
    _fillingTween.Kill();
    if (_fillingImage) _fillingImage->fillAmount = p;
    // Called here too, so a bar set straight to full hides just as a tweened one does.
    OnFillingCompleted(p);
}

void SemicircleWithArrowVisualizer::UpdateFilling(float value) {
    if (!_arrow) return;
    float p = PrepareValue(value);
    // With a start of 0 and a maximum of 90, p 0 gives 90, 0.25 gives 45 and 1 gives -90.
    float z = Mathf::LerpUnclamped(_initialAngles.z + _maximumAngle, _initialAngles.z - _maximumAngle, p);
    Vector3 e = _arrow->localEulerAngles();
    _arrow->SetLocalEulerAngles({e.x, e.y, z});
}

}  // namespace game
