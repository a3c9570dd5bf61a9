/*
 * Keeps each renderer's material and works out whether some camera sees it, telling listeners when
 * the answer changes. OnEnable and OnDisable put a renderer on and off the live list that
 * UpdateVisibility walks. That walk first settles _visible for the whole list and only then lets
 * SetVisible tell the object's behaviours and raise the events, so a callback that asks another
 * renderer's isVisible() gets the answer of the same pass. Callbacks may destroy renderers and
 * listeners, which is why both are held as Refs meanwhile.
 */
#include "engine/scene/RenderComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/StateDigest.h"
#include "engine/scene/Camera.h"

namespace engine {

namespace {
// Scratch space of the visibility check, kept between frames so it allocates nothing.
struct VisibilityScratch {
    std::vector<CameraView> views;
    std::vector<const Camera*> cameras;
    std::vector<std::pair<Ref<RenderComponent>, bool>> changed;
};
VisibilityScratch& Scratch() {
    static PerEngine<VisibilityScratch> scratch;
    return scratch.Get();
}
}  // namespace

// Visibility, list slot and event subscribers are not carried over, so a copy starts unseen,
// unlisted and with nobody subscribed.
RenderComponent::RenderComponent(const RenderComponent& o)
    : Behaviour(o),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      _shared(o._shared),
      _own(o._own ? std::make_unique<Material>(*o._own) : nullptr) {}

RenderComponent::~RenderComponent() = default;

void RenderComponent::SetSharedMaterial(std::shared_ptr<Material> material) {
    _shared = std::move(material);
    // activeMaterial() prefers _own, so a leftover copy would hide the new shared material.
    _own.reset();
}

Material& RenderComponent::material() {
    if (!_own) _own = std::make_unique<Material>(_shared ? *_shared : DefaultMaterial());
    return *_own;
}

// The new copy is made before the old one is freed, so `m` may be this renderer's own material().
// References to the old one end here.
void RenderComponent::SetMaterial(const Material& m) { _own = std::make_unique<Material>(m); }

void RenderComponent::OnEnable() {
    detail::ListAdd(detail::Lists().renderers, this, _slot);
    OnRendererEnable();
}

void RenderComponent::OnDisable() {
    OnRendererDisable();
    detail::ListRemove(detail::Lists().renderers, this, _slot, [](RenderComponent* r) -> detail::ListSlot& { return r->_slot; });
    // Leaving the scene while seen is leaving the view; an object being torn down tells no one.
    if (_visible) {
        _visible = false;
        if (!gameObject().IsDestroying() && !isDestroying()) SetVisible(false);
    }
}

void RenderComponent::SetVisible(bool visible) {
    Ref<RenderComponent> self(this);
    // Listeners may add or remove components while being told: gather them first.
    std::vector<Ref<Behaviour>> listeners;
    for (const auto& c : gameObject().components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && dynamic_cast<VisibilityListener*>(b)) listeners.emplace_back(b);
    for (auto& ref : listeners) {
        Behaviour* b = ref.Get();
        // An earlier listener may have destroyed this one or switched it off.
        if (!b || !b->isActiveAndEnabled()) continue;
        auto* l = dynamic_cast<VisibilityListener*>(b);
        if (visible) l->OnBecameVisible();
        else l->OnBecameInvisible();
    }
    // A listener may have destroyed this renderer, and the events are its members.
    if (!self) return;
    if (visible) BecameVisible.Raise();
    else BecameInvisible.Raise();
}

void RenderComponent::UpdateVisibility() {
    detail::SceneLists& lists = detail::Lists();
    VisibilityScratch& s = Scratch();
    const Input& input = Engine::Current().input();
    const IntSize screen{input.screenWidth(), input.screenHeight()};
    s.views.clear();
    s.cameras.clear();
    for (const Camera* cam : Camera::allCameras()) {
        s.cameras.push_back(cam);
        s.views.push_back(cam->View(screen));
    }
    s.changed.clear();
    for (RenderComponent* r : lists.renderers) {
        bool seen = false;
        Bounds bounds;
        // A renderer without bounds counts as unseen, so a particle system leaves the view when
        // its last particle dies.
        if (r->WorldBounds(bounds)) {
            const int layer = r->gameObject().layer();
            for (size_t i = 0; i < s.views.size() && !seen; ++i)
                seen = s.cameras[i]->SeesLayer(layer) && s.views[i].IsVisible(bounds);
        }
        if (seen != r->_visible) {
            r->_visible = seen;
            s.changed.emplace_back(r, seen);
        }
    }
    // Callbacks run after every answer is in; one may switch off a renderer that changed too,
    // which then has been told already and is skipped here.
    for (size_t i = 0; i < s.changed.size(); ++i) {
        // A callback must not run UpdateVisibility itself: the nested pass would clear the list
        // being walked here.
        RenderComponent* r = s.changed[i].first.Get();
        if (r && r->_visible == s.changed[i].second && r->isActiveAndEnabled()) r->SetVisible(s.changed[i].second);
    }
    s.changed.clear();
}

void RenderComponent::DigestState(StateDigest& d) const {
    d.Flag(castShadows);
    d.Flag(receiveShadows);
    if (const Material* m = activeMaterial()) m->Digest(d);
}

}  // namespace engine
