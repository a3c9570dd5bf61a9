/*
 * Draws a canvas by walking its tree depth first, a parent before its children, so later elements
 * cover earlier ones. DrawCanvases lays out each canvas of the wanted kind and hands it to
 * DrawCanvas, which picks the projection and starts the walk between BeginCanvas and EndCanvas.
 * Down the tree the walk carries the group state, the parent's rectangle and an optional offset
 * matrix, which is how a pressed button moves everything inside it.
 */
#include "engine/ui/UiDraw.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {

struct Walk {
    Renderer& renderer;

    void Node(const Transform& t, CanvasGroup::State above, const Rect& parentRect, const Matrix4* offset) {
        const GameObject& go = t.gameObject();
        if (!go.activeInHierarchy()) return;
        const CanvasGroup::State state = CanvasGroup::Apply(go, above);
        if (state.alpha <= 0.f) return;  // nothing below can show
        const RectTransform* rt = go.Get<RectTransform>();
        // An object without a RectTransform hands its children an empty rectangle to be placed in.
        const Rect rect = rt ? rt->RectIn(parentRect) : Rect{};
        const Matrix4& world = t.localToWorldMatrix();
        const Matrix4 m = offset ? *offset * world : world;
        float sink = 0.f;
        // Selectables refresh in a pass of their own, so the object's graphics draw afterwards
        // whichever order the components were added in.
        for (auto& c : go.components()) {
            if (auto* s = dynamic_cast<Selectable*>(c.get())) {
                s->RefreshVisual();
                sink = std::max(sink, s->SinkDepth());
            }
        }
        for (auto& c : go.components())
            if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->isActiveAndEnabled())
                g->Draw(renderer, m, rect, state.alpha);
        // A pressed button's contents sink with its face.
        Matrix4 sunk;
        if (sink > 0.f) {
            // A child multiplies this by its own world matrix, and inverse(world) leaves only its
            // place relative to the button, so the shift is in the button's units: with a sink of
            // 10, a child at local y 0 draws at -10. As m holds any offset from above, nested
            // sinks add up. The pointer stays valid because sunk outlives the recursion below.
            sunk = m * glm::translate(Matrix4{1.f}, Vector3{0.f, -sink, 0.f}) * glm::inverse(world);
            offset = &sunk;
        }
        for (const Transform* child : t.children()) Node(*child, state, rect, offset);
    }
};

}  // namespace

void DrawCanvas(Renderer& renderer, Canvas& canvas) {
    Matrix4 viewProjection;
    bool depthTest = false;
    if (canvas.renderMode == CanvasRenderMode::ScreenOverlay) {
        const IntSize s = Canvas::ScreenSize();
        // Generous depth range: elements turned in 3D (a card flip) must not be clipped.
        viewProjection = glm::ortho(0.f, float(s.width), 0.f, float(s.height), -1.e5f, 1.e5f) * canvas.ScreenFromWorld();
    } else {
        // Without a camera or a view the canvas is left out before BeginCanvas, so begin and end
        // stay paired.
        if (!canvas.worldCamera) return;
        const std::optional<CameraView> view = canvas.worldCamera();
        if (!view) return;
        viewProjection = view->ViewProjection();
        depthTest = true;
    }
    const Transform& root = canvas.transform();
    // The walk starts at the canvas, so groups on objects above it have to be gathered here.
    const CanvasGroup::State above = root.parent() ? CanvasGroup::StateAt(root.parent()->gameObject()) : CanvasGroup::State{};
    const RectTransform* rt = canvas.Get<RectTransform>();
    renderer.BeginCanvas(viewProjection, depthTest);
    Walk{renderer}.Node(root, above, rt ? rt->ParentRect() : Rect{}, nullptr);
    renderer.EndCanvas();
}

void DrawCanvases(Renderer& renderer, CanvasRenderMode mode) {
    for (Canvas* c : Canvas::RootsInDrawOrder())
        if (c->renderMode == mode) {
            c->UpdateLayout();
            DrawCanvas(renderer, *c);
        }
}

}  // namespace engine::ui
