/*
 * Shows and hides interface roots in three ways and reports when each is done. TransformRoot calls
 * back before returning, CanvasGroupRoot when its fade ends, and AnimatorRoot after a timer, so
 * callers must cope with both immediate and late completion. A transition that replaces a running
 * fade or timer drops the earlier callback. UIElement runs a similar fade on its own group, with
 * overridable hooks for the end.
 */
#include "game/ui/RootProviders.h"

#include "engine/ui/UiTween.h"

namespace game {

bool RootProviderBase::IsActive() const {
    GameObject* r = Root();
    return r && r->activeSelf();
}

// ---- TransformRoot: on and off, completion at once ----

void TransformRoot::Enable(Callback onComplete) {
    if (GameObject* r = Root()) r->SetActive(true);
    if (onComplete) onComplete();
}
void TransformRoot::Disable(Callback onComplete) {
    if (GameObject* r = Root()) r->SetActive(false);
    if (onComplete) onComplete();
}
void TransformRoot::DisableInstantly() {
    if (GameObject* r = Root()) r->SetActive(false);
}

// ---- CanvasGroupRoot: a fade ----

void CanvasGroupRoot::Enable(Callback onComplete) {
    GameObject* r = Root();
    if (!r) return;
    // _hiding alone is not enough: Cancel kills the fade but leaves the flag set.
    bool fadingOut = _hiding && _fade.IsActive();
    if (r->activeSelf() && !fadingOut) return;
    _fade.Kill();  // a show during a running hide takes over from it, from where it is
    _hiding = false;
    // An interrupted hide at alpha 0.4 fades on from 0.4 to 1; only a fresh show starts from 0.
    if (!fadingOut) _canvasGroup->alpha = 0.f;
    r->SetActive(true);
    _fade = UiTween::Alpha(_canvasGroup.Get(), 1.f, _animationDuration).OnComplete([this, onComplete] {
        EnableInstantly();
        if (onComplete) onComplete();
    });
}

void CanvasGroupRoot::Disable(Callback onComplete) {
    GameObject* r = Root();
    if (!r || !r->activeSelf()) return;
    _fade.Kill();
    _hiding = true;
    _fade = UiTween::Alpha(_canvasGroup.Get(), 0.f, _animationDuration).OnComplete([this, onComplete] {
        // Cleared before the callback, so a show started there is not taken for one that
        // interrupts a hide.
        _hiding = false;
        DisableInstantly();
        if (onComplete) onComplete();
    });
}

void CanvasGroupRoot::EnableInstantly() {
    if (!_canvasGroup) return;
    _canvasGroup->alpha = 1.f;
    _canvasGroup->gameObject().SetActive(true);
}

void CanvasGroupRoot::DisableInstantly() {
    if (GameObject* r = Root()) r->SetActive(false);
}

// ---- AnimatorRoot: "Open" and "Close" states, completion after a fixed time ----

void AnimatorRoot::Enable() {
    // A close timer still waiting would otherwise fire after the root has been opened again.
    Cancel();
    if (_animator) _animator->Play(EnableTrigger);
}
void AnimatorRoot::Enable(Callback onComplete) {
    Enable();
    // Must follow Enable, whose Cancel would kill the new timer.
    Later(std::move(onComplete));
}
void AnimatorRoot::Disable() {
    Cancel();
    if (_animator) _animator->Play(DisableTrigger);
}
void AnimatorRoot::Disable(Callback onComplete) {
    Disable();
    Later(std::move(onComplete));
}
void AnimatorRoot::DisableInstantly() {
    Cancel();
    if (GameObject* r = Root()) r->SetActive(false);
}
void AnimatorRoot::Cancel() {
    for (Tween& t : _disposables) t.Kill();
    _disposables.clear();
}
void AnimatorRoot::Later(Callback onComplete) {
    if (!onComplete || !_animator) return;
    // The timer belongs to the animator's object: if a fast close destroys the popup first, it
    // dies with it instead of calling into what is gone.
    _disposables.push_back(Tween::DelayedCall(_duration, std::move(onComplete)).SetTarget(_animator.Get()));
}

// ---- UIElement ----

CanvasGroup* UIElement::Root() {
    if (!_canvasGroup) _canvasGroup = Get<CanvasGroup>();
    return _canvasGroup.Get();
}

void UIElement::Show(Callback onComplete) {
    CanvasGroup* g = Root();
    if (!g || g->gameObject().activeSelf()) return;
    // Zeroed before the object is switched on, so the group does not appear at full alpha for a
    // moment.
    g->alpha = 0.f;
    g->gameObject().SetActive(true);
    _fade.Kill();
    _fade = UiTween::Alpha(g, 1.f, _animationDuration).OnComplete([this, onComplete] {
        // Ends in the same state as a direct ShowFast and runs OnShowed before onComplete.
        ShowFast();
        if (onComplete) onComplete();
    });
}

void UIElement::Hide(Callback onComplete) {
    // Nothing is faded, and onComplete is not called, when the object or a parent is already off.
    if (!gameObject().activeInHierarchy()) return;
    CanvasGroup* g = Root();
    if (!g) return;
    _fade.Kill();
    _fade = UiTween::Alpha(g, 0.f, _animationDuration).OnComplete([this, onComplete] {
        HideFast();
        if (onComplete) onComplete();
    });
}

void UIElement::ShowFast() {
    if (CanvasGroup* g = Root()) {
        g->alpha = 1.f;
        g->gameObject().SetActive(true);
    }
    OnShowed();
}

void UIElement::HideFast() {
    if (CanvasGroup* g = Root()) g->gameObject().SetActive(false);
    OnHided();
}

}  // namespace game
