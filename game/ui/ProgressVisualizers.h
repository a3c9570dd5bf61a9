/*
 * Turns a progress value into a fill, a needle angle or a slider position. PrepareValue in the
 * base inverts and clamps the value before a subclass applies it, so the looks are interchangeable
 * behind UpdateFilling. Visibility is separate and passes to the root provider, which may be
 * absent. Image fillers prepare their image in OnCreate through SetupFillingImage, so the image
 * has to be set before that; the tweened one also hides itself once full.
 */
#pragma once
// Shows a value from 0 to 1: fuel, the minigame's bar and needle, unlock progress. The scene
// picks the look; showing and hiding go through a root provider.
#include <memory>

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/common/Common.h"
#include "game/ui/RootProviders.h"

namespace game {

class ProgressVisualizerBase : public Behaviour {
public:
    std::shared_ptr<RootProviderBase> _rootProvider;
    bool isDirectionInverted = false;

    RootProviderBase* RootProvider() const { return _rootProvider.get(); }
    bool IsActive() const { return _rootProvider && _rootProvider->IsActive(); }

    virtual void UpdateFilling(float value) = 0;
    virtual void Enable() {
        if (_rootProvider && !_rootProvider->IsActive()) _rootProvider->Enable();
    }
    virtual void Disable() {
        if (_rootProvider && _rootProvider->IsActive()) _rootProvider->Disable();
    }
    virtual void DisableInstantly() {
        if (_rootProvider) _rootProvider->DisableInstantly();
    }
    virtual void ResetFilling() { UpdateFilling(0.f); }
    void ChangeDirection() { isDirectionInverted = !isDirectionInverted; }
    void OnDestroy() override {
        // Stops a running fade whose completion would otherwise reach a provider that may be gone.
        if (_rootProvider) _rootProvider->Cancel();
    }

protected:
    // Inversion comes before the clamp: inverted, 0.3 becomes 0.7 and 1.4 becomes -0.4, then 0.
    float PrepareValue(float value) const { return Mathf::Clamp01(isDirectionInverted ? 1.f - value : value); }
};

class ImageFiller : public ProgressVisualizerBase {
public:
    Image* FillingImage() const { return _fillingImage.Get(); }
    void SetFillingImage(Image* image) { _fillingImage = image; }

    void OnCreate() override { SetupFillingImage(); }
    void OnFirstFrame() override {
        // SetupFillingImage does nothing in this class, so a plain filler gets its Filled type
        // here.
        if (_fillingImage) _fillingImage->type = ImageType::Filled;
    }
    void UpdateFilling(float value) override {
        if (_fillingImage) _fillingImage->fillAmount = PrepareValue(value);
    }

protected:
    virtual void SetupFillingImage() {}
    Ref<Image> _fillingImage;
};

class CircleFiller : public ImageFiller {
protected:
    void SetupFillingImage() override { Setup(FillMethod::Radial360); }
    void Setup(FillMethod method) {
        if (!_fillingImage) return;
        _fillingImage->type = ImageType::Filled;
        _fillingImage->fillMethod = method;
    }
};

class SemicircleFiller : public CircleFiller {
protected:
    void SetupFillingImage() override { Setup(FillMethod::Radial180); }
};

class TweenedImageFiller : public ImageFiller {
public:
    float _duration = 0.3f;
    Ease _ease = Ease::Unset;

    void UpdateFilling(float value) override { UpdateFilling(value, _duration, nullptr); }
    void UpdateFilling(float value, Callback onComplete) { UpdateFilling(value, _duration, std::move(onComplete)); }
    void UpdateFilling(float value, float duration, Callback onComplete);
    void UpdateFillingInstantly(float value);
    void ResetFilling() override {
        // Set directly, because PrepareValue would turn 0 into 1 on an inverted bar, and a
        // completed fill of 1 hides it.
        if (_fillingImage) _fillingImage->fillAmount = 0.f;
    }
    void OnDestroy() override {
        // The tween's completion uses this object, so it must not outlive it.
        _fillingTween.Kill();
        ImageFiller::OnDestroy();
    }

protected:
    virtual void OnFillingCompleted(float value) {
        // The value is the prepared target, so an inverted bar hides when it is given 0.
        if (Mathf::Approximately(value, 1.f)) Disable();  // a full bar hides itself
    }
    virtual void OnFilled() { Disable(); }

private:
    Tween _fillingTween;
};

class SemicircleWithArrowVisualizer : public ProgressVisualizerBase {
public:
    Ref<Transform> _arrow;
    float _maximumAngle = 90.f;

    void OnCreate() override {
        // The angle at creation is the middle of the swing; UpdateFilling measures from it, so
        // repeated calls do not add up.
        if (_arrow) _initialAngles = _arrow->localEulerAngles();
    }
    void UpdateFilling(float value) override;

private:
    Vector3 _initialAngles{0.f};
};

class SliderFiller : public ProgressVisualizerBase {
public:
    Ref<Slider> _slider;
    void UpdateFilling(float value) override {
        if (_slider) _slider->SetValue(PrepareValue(value));
    }
};

}  // namespace game
