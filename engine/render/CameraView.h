#pragma once
// CameraView: the maths of one camera for one frame, in the engine's left-handed space
// (+x right, +y up, +z forward away from the default camera). Screen points are pixels of the
// camera's viewport with the origin at the bottom left; their z is the distance in world units
// in front of the camera along its forward axis.
#include "engine/core/Math.h"
#include "engine/platform/Platform.h"
#include "engine/render/Mesh.h"

namespace engine {

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class Projection { Perspective, Orthographic };

struct CameraDesc {
    Vector3 position{0.f, 0.f, -10.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    Projection projection = Projection::Perspective;
    float fieldOfView = 60.f;       // vertical, degrees
    float orthographicSize = 5.f;   // half the view's height, world units
    float nearClip = 0.3f;
    float farClip = 1000.f;
};

class CameraView {
public:
    CameraView() : CameraView(CameraDesc{}, IntSize{1, 1}) {}
    CameraView(const CameraDesc& desc, IntSize viewport);

    const CameraDesc& Desc() const { return _desc; }
    IntSize Viewport() const { return _viewport; }
    float Aspect() const { return static_cast<float>(_viewport.width) / static_cast<float>(_viewport.height); }

    const Matrix4& View() const { return _view; }
    const Matrix4& ProjectionMatrix() const { return _projection; }
    const Matrix4& ViewProjection() const { return _viewProjection; }
    const Matrix4& InverseViewProjection() const { return _inverseViewProjection; }

    Vector3 Position() const { return _desc.position; }
    Vector3 Forward() const { return _desc.rotation * Vector3{0.f, 0.f, 1.f}; }
    Vector3 Up() const { return _desc.rotation * Vector3{0.f, 1.f, 0.f}; }
    Vector3 Right() const { return _desc.rotation * Vector3{1.f, 0.f, 0.f}; }

    // (pixels x, pixels y, depth in front of the camera). A point behind the camera has z < 0.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The world point at screen (x, y) and z units in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(const Vector2& screen) const;
    // Viewport points are 0-1 across the view.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;

    // Whether any part of a world-space box is inside the view frustum (conservative).
    bool IsVisible(const Bounds& worldBounds) const;

private:
    CameraDesc _desc;
    IntSize _viewport;
    Matrix4 _view{1.f};
    Matrix4 _projection{1.f};
    Matrix4 _viewProjection{1.f};
    Matrix4 _inverseViewProjection{1.f};
    Vector4 _planes[6];
};

}  // namespace engine
