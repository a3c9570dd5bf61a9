#pragma once
// Interchangeable ways of showing and hiding an interface root: switching it on and off,
// fading its canvas group, or playing "Open"/"Close" on its animator. Popups, progress bars and
// buttons hold one, chosen by the content builder.
#include <memory>
#include <vector>

#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "game/common/Common.h"
#include "game/common/ExtendedMono.h"

namespace game {

class RootProviderBase {
public:
    virtual ~RootProviderBase() = default;
    virtual bool IsActive() const;
    virtual void Enable() { Enable(nullptr); }
    virtual void Enable(Callback onComplete) = 0;
    virtual void Disable() { Disable(nullptr); }
    virtual void Disable(Callback onComplete) = 0;
    virtual void DisableInstantly() = 0;
    // Stops pending fades and timers without calling back (a new call, or the owner leaving).
    virtual void Cancel() {}

protected:
    virtual GameObject* Root() const = 0;
};

class TransformRoot : public RootProviderBase {
public:
    Ref<Transform> _root;
    void Enable(Callback onComplete) override;
    void Disable(Callback onComplete) override;
    void DisableInstantly() override;

protected:
    GameObject* Root() const override { return _root ? &_root->gameObject() : nullptr; }
};

class CanvasGroupRoot : public RootProviderBase {
public:
    Ref<CanvasGroup> _canvasGroup;
    float _animationDuration = 0.2f;

    void Enable(Callback onComplete) override;
    void Disable(Callback onComplete) override;
    void EnableInstantly();
    void DisableInstantly() override;
    void Cancel() override { _fade.Kill(); }

protected:
    GameObject* Root() const override { return _canvasGroup ? &_canvasGroup->gameObject() : nullptr; }

private:
    Tween _fade;
    bool _hiding = false;
};

class AnimatorRoot : public RootProviderBase {
public:
    static constexpr const char* EnableTrigger = "Open";
    static constexpr const char* DisableTrigger = "Close";
    Ref<Animator> _animator;
    float _duration = 0.3f;

    void Enable() override;
    void Enable(Callback onComplete) override;
    void Disable() override;
    void Disable(Callback onComplete) override;
    void DisableInstantly() override;
    void Cancel() override;

protected:
    GameObject* Root() const override { return _animator ? &_animator->gameObject() : nullptr; }

private:
    void Later(Callback onComplete);
    std::vector<Tween> _disposables;
};

// Reports the start and the end of a transition.
class TriggerProviderBase : public ExtendedMono {
public:
    virtual void Init(Callback onStarted, Callback onCompleted) = 0;
};

class AnimationTriggerProvider : public TriggerProviderBase {
public:
    void Init(Callback onStarted, Callback onCompleted) override {
        _started = std::move(onStarted);
        _completed = std::move(onCompleted);
    }
    // Called by animation events; each fires at most once per Init.
    void OnStarted() { Fire(_started); }
    void OnCompleted() { Fire(_completed); }

private:
    static void Fire(Callback& cb) {
        Callback c = std::move(cb);
        cb = nullptr;
        if (c) c();
    }
    Callback _started, _completed;
};

class DelayTriggerProvider : public TriggerProviderBase {
public:
    float _delay = 0.2f;
    void Init(Callback onStarted, Callback onCompleted) override {
        if (onStarted) onStarted();
        InvokeAtTime(_delay, std::move(onCompleted));
    }
};

// Fades its own canvas group in and out.
class UIElement : public Behaviour {
public:
    float _animationDuration = 0.2f;
    Ref<CanvasGroup> _canvasGroup;

    void Show() { Show(nullptr); }
    void Hide() { Hide(nullptr); }
    void ShowFast();
    void HideFast();
    void OnDestroy() override { _fade.Kill(); }

protected:
    void Show(Callback onComplete);
    void Hide(Callback onComplete);
    virtual void OnShowed() {}
    virtual void OnHided() {}
    CanvasGroup* Root();

private:
    Tween _fade;
};

}  // namespace game
