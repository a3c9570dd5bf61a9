/*
 * Keeps a per-engine list of enabled canvases, sizes overlays to the screen, and converts between
 * screen points and element planes. OnEnable and OnDisable maintain the list, which
 * RootsInDrawOrder filters and sorts. UpdateLayout has to run before the conversions, because they
 * read the transforms it writes. PointerRay picks the space to work in, screen pixels for an
 * overlay and the scene's world otherwise, and RayToElementPlane does the same arithmetic in
 * either. ScreenToLocal joins the two; LocalToScreen goes the other way.
 */
#include "engine/ui/Canvas.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
std::vector<Ref<Canvas>>& Registry() {
    static PerEngine<std::vector<Ref<Canvas>>> registry;
    return registry.Get();
}
}  // namespace

IntSize Canvas::ScreenSize() {
    // Without a running engine the design size stands in, so layout and scale still have a size to
    // work from.
    if (!Engine::HasCurrent()) return {Screen::kDesignWidth, Screen::kDesignHeight};
    const Input& in = Engine::Current().input();
    return {in.screenWidth(), in.screenHeight()};
}

void Canvas::OnEnable() {
    // Laid out by the interface module before the frame's pointer events and before drawing,
    // not here: a builder sets the render mode and placement after adding the canvas.
    Registry().push_back(Ref<Canvas>(this));
}

void Canvas::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; }),
            r.end());
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().Get<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::Of(const GameObject& element) {
    Canvas* found = nullptr;
    // The climb does not stop at the first match: each enabled canvas further up replaces the one
    // below it, which leaves the outermost, the same one isRootCanvas accepts.
    for (const Transform* t = &element.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().Get<Canvas>(); c && c->enabled()) found = c;
    return found;
}

float Canvas::scaleFactor() const {
    if (renderMode == CanvasRenderMode::WorldSpace) return 1.f;
    return CanvasScale(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

void Canvas::UpdateLayout() {
    RectTransform* rt = Get<RectTransform>();
    if (!rt) rt = &gameObject().Add<RectTransform>();
    if (renderMode == CanvasRenderMode::WorldSpace) {
        rt->LayoutSubtree();
        return;
    }
    const IntSize screen = ScreenSize();
    const float s = scaleFactor();
    const Vector2 half{screen.width * 0.5f, screen.height * 0.5f};
    RectDef def;
    def.anchorMin = def.anchorMax = def.pivot = {0.5f, 0.5f};
    // Dividing by s gives the size in canvas units: a 540 x 960 screen at s = 0.5 becomes 1080 x
    // 1920, which a root's scale turns back into 540 x 960 pixels.
    def.sizeDelta = {screen.width / s, screen.height / s};
    def.anchoredPosition = rt->anchoredPosition();
    Transform& t = transform();
    if (!t.parent()) {
        // A root overlay's world space is the screen: its centre in pixels, scaled to them.
        def.anchoredPosition = half;
        if (t.localRotation() != Quat::Identity()) t.SetLocalRotation(Quat::Identity());
        const Vector3 scale{s, s, 1.f};
        if (t.localScale() != scale) t.SetLocalScale(scale);
    }
    if (rt->anchorMin() != def.anchorMin || rt->anchorMax() != def.anchorMax || rt->pivot() != def.pivot ||
        rt->sizeDelta() != def.sizeDelta || rt->anchoredPosition() != def.anchoredPosition)
        rt->Set(def);  // lays out the whole tree
    else
        rt->LayoutSubtree();
}

Matrix4 Canvas::ScreenFromWorld() const {
    if (!transform().parent()) return Matrix4{1.f};  // UpdateLayout keeps a root overlay on the screen
    const IntSize screen = ScreenSize();
    const float s = scaleFactor();
    // Canvas units start at the canvas's centre, so they are scaled first and then moved to
    // mid-screen. On a 1080 x 1920 screen with s = 0.5, the point (100, 0) lands on (590, 960).
    const Matrix4 screenFromCanvas = glm::scale(
        glm::translate(Matrix4{1.f}, Vector3{screen.width * 0.5f, screen.height * 0.5f, 0.f}), Vector3{s, s, 1.f});
    return screenFromCanvas * glm::inverse(transform().localToWorldMatrix());
}

bool Canvas::PointerRay(Vector2 screen, Vector3& origin, Vector3& direction, Matrix4& spaceFromWorld) const {
    if (renderMode == CanvasRenderMode::ScreenOverlay) {
        origin = {screen.x, screen.y, 0.f};
        direction = {0.f, 0.f, 1.f};
        spaceFromWorld = ScreenFromWorld();
        return true;
    }
    // Tested before the call because calling an empty std::function throws; a camera may also
    // return no view. The outputs are untouched on both failures.
    if (!worldCamera) return false;
    const std::optional<CameraView> view = worldCamera();
    if (!view) return false;
    const Ray ray = view->ScreenPointToRay(screen);
    origin = ray.origin;
    direction = ray.direction;
    spaceFromWorld = Matrix4{1.f};
    return true;
}

bool RayToElementPlane(const Matrix4& localToSpace, const Vector3& origin, const Vector3& direction, Vector2& local,
                       float& t) {
    if (std::fabs(glm::determinant(localToSpace)) < 1e-12f) return false;  // scaled to nothing
    const Matrix4 inv = glm::inverse(localToSpace);
    // w = 1 lets the translation move the origin, w = 0 keeps it off the direction. The direction
    // is not normalised, so t stays in the ray's own units: for a plane at z = 5 scaled by 2, a
    // ray from z = 0 along +z gives o.z = -2.5, d.z = 0.5 and t = 5.
    const Vector4 o = inv * Vector4(origin, 1.f);
    const Vector4 d = inv * Vector4(direction, 0.f);
    if (std::fabs(d.z) < 1e-9f) return false;  // seen edge-on
    t = -o.z / d.z;
    local = {o.x + d.x * t, o.y + d.y * t};
    return true;
}

bool Canvas::ScreenToLocal(const Transform& element, Vector2 screen, Vector2& local, float* distance) const {
    Vector3 origin, direction;
    Matrix4 spaceFromWorld;
    if (!PointerRay(screen, origin, direction, spaceFromWorld)) return false;
    float t = 0.f;
    if (!RayToElementPlane(spaceFromWorld * element.localToWorldMatrix(), origin, direction, local, t)) return false;
    const bool world = renderMode == CanvasRenderMode::WorldSpace;
    // Depth means nothing on an overlay, so only a world canvas rejects a plane behind the ray's
    // origin. `local` has already been written by then.
    if (world && t < 0.f) return false;
    if (distance) *distance = world ? t : 0.f;
    return true;
}

std::optional<Vector2> Canvas::LocalToScreen(const Transform& element, std::optional<Vector2> local) const {
    const Vector2 p = local ? *local : RectOf(element.gameObject()).Center();
    const Vector3 world = element.TransformPoint({p.x, p.y, 0.f});
    if (renderMode == CanvasRenderMode::ScreenOverlay) {
        const Vector4 s = ScreenFromWorld() * Vector4(world, 1.f);
        return Vector2{s.x, s.y};
    }
    if (!worldCamera) return std::nullopt;
    const std::optional<CameraView> view = worldCamera();
    if (!view) return std::nullopt;
    const Vector3 s = view->WorldToScreenPoint(world);
    if (s.z < 0.f) return std::nullopt;
    return Vector2{s.x, s.y};
}

std::vector<Canvas*> Canvas::RootsInDrawOrder() {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : Registry())
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // World-space canvases compare as 0 and overlays as 1, so an overlay with order -5 still
        // comes after a world canvas with order 10.
        const int la = a->renderMode == CanvasRenderMode::ScreenOverlay, lb = b->renderMode == CanvasRenderMode::ScreenOverlay;
        if (la != lb) return la < lb;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return out;
}

}  // namespace engine
