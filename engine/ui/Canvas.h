#pragma once
// Canvas: the root of an interface tree. A screen overlay is laid out in design units
// (1080 x 1920 by default) scaled to the screen, matching its width, its height or a blend;
// its world space is then the screen's pixels (origin bottom left), so world positions of
// its elements are screen points. A world-space canvas is placed by its transform in the
// scene; its event camera (a camera view provider) says how it is seen, for drawing and for
// pointer rays.
//
// Canvases draw in order: world-space ones after the scene, then the overlays, each group by
// sortingOrder (then by creation). A Canvas below another one is part of that one.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/CameraView.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class CanvasRenderMode { ScreenOverlay, WorldSpace };

class Canvas : public Behaviour {
public:
    // Chosen when the canvas is built: a root overlay takes over its transform (the screen's
    // centre, scaled to pixels); a world canvas is placed by its transform and RectTransform.
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenOverlay;
    int sortingOrder = 0;
    // Overlay scaling: the design size, and 0 = match its width to the screen's, 1 = match the
    // height, between: a logarithmic blend of the two.
    Vector2 referenceResolution{1080.f, 1920.f};
    float matchWidthOrHeight = 0.5f;
    // World space: the camera that sees the canvas, as a view for the current screen size;
    // empty (or returning nothing) and the canvas is neither drawn nor touched.
    std::function<std::optional<CameraView>()> worldCamera;

    bool isRootCanvas() const;
    // Screen pixels per canvas unit (overlay); 1 for world space.
    float scaleFactor() const;
    // The canvas an element belongs to (the root one), or null.
    static Canvas* Of(const GameObject& element);

    // Overlay: the matrix from the canvas's world space to screen pixels (the identity when the
    // canvas is a scene root, as it normally is).
    Matrix4 ScreenFromWorld() const;

    // Sizes the root rectangle for the screen (overlay) and lays out every element below.
    void UpdateLayout();

    // The point of `element`'s plane (its own space) under a screen point, and how far along
    // the pointer's ray it lies (0 for overlays). False when the plane is edge-on, behind the
    // camera, or a world canvas has no camera.
    bool ScreenToLocal(const Transform& element, Vector2 screen, Vector2& local, float* distance = nullptr) const;
    // The screen point of a point in `element`'s own space (its rectangle's centre by default).
    std::optional<Vector2> LocalToScreen(const Transform& element, std::optional<Vector2> local = std::nullopt) const;

    // Enabled root canvases in draw order (world space first, then overlays).
    static std::vector<Canvas*> RootsInDrawOrder();

    void OnEnable() override;
    void OnDisable() override;

    // The screen size the interface is laid out for (the engine's input screen).
    static IntSize ScreenSize();

    // Internal: whether the pointer ray in `screen` was made (world canvases need their camera).
    bool PointerRay(Vector2 screen, Vector3& origin, Vector3& direction, Matrix4& spaceFromWorld) const;
};

// Where the ray (origin, direction, in the space `localToSpace` maps into) meets the element's
// z = 0 plane, in element space; `t` is the distance along the ray in the ray's units.
bool RayToElementPlane(const Matrix4& localToSpace, const Vector3& origin, const Vector3& direction, Vector2& local,
                       float& t);

}  // namespace engine
