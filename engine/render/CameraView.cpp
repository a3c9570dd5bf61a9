/*
 * Builds a camera's matrices and frustum planes once in the constructor; the other methods only
 * read them. World points go through the view-projection matrix to 0-1 viewport coordinates and
 * then to pixels, and the inverse matrix leads back. The screen versions just scale the viewport
 * ones, and rays are made from two such unprojected points.
 */
#include "engine/render/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// The viewport is clamped to at least 1x1 before Aspect() divides by its height.
CameraView::CameraView(const CameraDesc& desc, IntSize viewport) : _desc(desc), _viewport(viewport) {
    if (_viewport.width <= 0) _viewport.width = 1;
    if (_viewport.height <= 0) _viewport.height = 1;
    // The camera looks along its own +z; the view matrix is the inverse of its placement.
    _view = glm::inverse(TRS(desc.position, desc.rotation, Vector3{1.f}));
    const float aspect = Aspect();
    if (desc.projection == Projection::Perspective) {
        _projection = glm::perspectiveLH_NO(glm::radians(desc.fieldOfView), aspect, desc.nearClip, desc.farClip);
    } else {
        // With an orthographicSize of 5 and a 540x960 viewport the aspect is 0.5625, so the view
        // spans 2.8125 units to either side.
        const float h = desc.orthographicSize, w = h * aspect;
        _projection = glm::orthoLH_NO(-w, w, -h, h, desc.nearClip, desc.farClip);
    }
    _viewProjection = _projection * _view;
    _inverseViewProjection = glm::inverse(_viewProjection);

    // Frustum planes (Gribb & Hartmann), each as (normal, d) with the inside positive.
    const Matrix4& m = _viewProjection;
    // glm indexes the column first, so a row has to be gathered across the four columns.
    auto row = [&m](int r) { return Vector4{m[0][r], m[1][r], m[2][r], m[3][r]}; };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    _planes[0] = r3 + r0;
    _planes[1] = r3 - r0;
    _planes[2] = r3 + r1;
    _planes[3] = r3 - r1;
    _planes[4] = r3 + r2;
    _planes[5] = r3 - r2;
    // Dividing all four components by the normal's length makes a plane's result a distance in
    // world units, as IsVisible needs.
    for (Vector4& p : _planes) p /= glm::length(Vector3(p));
}

Vector3 CameraView::WorldToViewportPoint(const Vector3& world) const {
    Vector4 clip = _viewProjection * Vector4(world, 1.f);
    float depth = glm::dot(world - _desc.position, Forward());
    // Avoids a division by zero for points level with the camera.
    float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, depth};
}

Vector3 CameraView::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * _viewport.width, v.y * _viewport.height, v.z};
}

Vector3 CameraView::ViewportToWorldPoint(const Vector3& viewport) const {
    // Unproject at the near and far planes, then walk to the asked depth along that line.
    Vector2 ndc{viewport.x * 2.f - 1.f, viewport.y * 2.f - 1.f};
    Vector4 a = _inverseViewProjection * Vector4(ndc, -1.f, 1.f);
    Vector4 b = _inverseViewProjection * Vector4(ndc, 1.f, 1.f);
    Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
    const Vector3 fwd = Forward();
    float da = glm::dot(pa - _desc.position, fwd), db = glm::dot(pb - _desc.position, fwd);
    // t may lie outside 0-1, so depths before the near plane or past the far one are extrapolated.
    float t = std::fabs(db - da) > 1e-12f ? (viewport.z - da) / (db - da) : 0.f;
    return pa + (pb - pa) * t;
}

Vector3 CameraView::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint({screen.x / _viewport.width, screen.y / _viewport.height, screen.z});
}

Ray CameraView::ScreenPointToRay(const Vector2& screen) const {
    Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, _desc.nearClip});
    Vector3 farPoint = ScreenToWorldPoint({screen.x, screen.y, _desc.farClip});
    return {nearPoint, Vec::Normalized(farPoint - nearPoint)};
}

bool CameraView::IsVisible(const Bounds& b) const {
    for (const Vector4& p : _planes) {
        const Vector3 n{p};
        // The box's reach along the plane normal; the box is rejected only when its centre lies
        // further outside than that.
        float r = glm::dot(b.extents, glm::abs(n));
        if (glm::dot(n, b.center) + p.w < -r) return false;
    }
    return true;
}

}  // namespace engine
