#pragma once
// RenderComponent: what mesh renderers, line renderers and particle systems share — a material
// (shared, or the renderer's own copy made on first use and freed with it), shadow flags, and
// visibility. Each frame, after drawing, every live renderer is checked against the view of
// every enabled camera that sees its layer; when that answer changes, the behaviours on the
// same object that implement VisibilityListener are told, and the renderer's own events fire.
// Visibility is worked out on the CPU every frame, drawn or not, so a headless run sees the
// same callbacks as a windowed one.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/CameraView.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/SceneLists.h"

namespace engine {

class Renderer;

// Mixed into a behaviour that wants to know when a renderer on its object comes into view
// or leaves it (for example to stop work nobody can see).
class VisibilityListener {
public:
    virtual ~VisibilityListener() = default;
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
};

class RenderComponent : public Behaviour {
public:
    RenderComponent() = default;
    RenderComponent(const RenderComponent& o);
    RenderComponent& operator=(const RenderComponent&) = delete;
    ~RenderComponent() override;

    bool castShadows = true;
    bool receiveShadows = true;

    // The material shared with others (editing it changes all of them).
    const std::shared_ptr<Material>& sharedMaterial() const { return _shared; }
    // Replaces the material and drops this renderer's own copy, if it had one.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy, made from the shared one (or a default) the first time it is
    // asked for; edits change this renderer only. Freed with the renderer.
    Material& material();
    // Gives this renderer its own material.
    void SetMaterial(const Material& material);
    bool hasOwnMaterial() const { return _own != nullptr; }
    // What it draws with: its own copy, else the shared material, else null (the kind's default).
    const Material* activeMaterial() const { return _own ? _own.get() : _shared.get(); }

    // Seen by some camera at the last visibility check (after the last frame's drawing).
    bool isVisible() const { return _visible; }
    // Its material and shadow flags; the kinds add what they draw.
    void DigestState(StateDigest& d) const override;
    Event<> BecameVisible;
    Event<> BecameInvisible;

    // Engine side: the box around what it draws, in world space; false when it draws nothing.
    virtual bool WorldBounds(Bounds& out) const = 0;
    // Submits its draw to a scene begun on `renderer`.
    virtual void Draw(Renderer& renderer) = 0;

    // Runs the visibility check over every live renderer and then the callbacks of those that
    // changed (the render module does this once a frame).
    static void UpdateVisibility();

protected:
    // For the kinds below: called after the renderer joined / before it leaves the live list.
    virtual void OnRendererEnable() {}
    virtual void OnRendererDisable() {}
    // The material a kind falls back on when it has none of its own or shared.
    virtual Material DefaultMaterial() const { return Material(); }

private:
    void OnEnable() final;
    void OnDisable() final;
    void SetVisible(bool visible);

    std::shared_ptr<Material> _shared;
    std::unique_ptr<Material> _own;
    bool _visible = false;
    bool _pendingVisible = false;
    detail::ListSlot _slot;
};

}  // namespace engine
