// Camera maths in the engine's left-handed space: where world points land on the screen and
// back. No GL needed.
#include <gtest/gtest.h>

#include "engine/render/CameraView.h"

namespace engine {
namespace {

CameraDesc Perspective(Vector3 pos, Vector3 euler, float fov = 60.f) {
    CameraDesc d;
    d.position = pos;
    d.rotation = Quat::Euler(euler);
    d.fieldOfView = fov;
    return d;
}

TEST(CameraView, DefaultCameraSeesPlusXRightPlusYUpPlusZAway) {
    CameraView cam(Perspective({0, 0, -10}, {0, 0, 0}), {200, 100});
    Vector3 centre = cam.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 100.f, 1e-3f);
    EXPECT_NEAR(centre.y, 50.f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.f, 1e-4f);  // world units in front of the camera
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 0}).x, 100.f);
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 0}).y, 50.f);
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -20}).z, 0.f);  // behind
    // The top edge of the view at distance d is at d * tan(fov / 2).
    Vector3 top = cam.WorldToScreenPoint({0, 10.f * std::tan(30.f * Mathf::Deg2Rad), 0});
    EXPECT_NEAR(top.y, 100.f, 1e-2f);
}

TEST(CameraView, ScreenPointToRayStartsAtTheNearPlaneAndLooksAlongForward) {
    CameraView cam(Perspective({0, 0, -10}, {0, 0, 0}), {200, 100});
    Ray ray = cam.ScreenPointToRay({100, 50});
    EXPECT_NEAR(ray.origin.z, -10.f + cam.Desc().nearClip, 1e-3f);
    EXPECT_NEAR(ray.direction.z, 1.f, 1e-5f);
}

struct RoundTripCase {
    CameraDesc camera;
    Vector3 point;
};

class CameraRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CameraRoundTrip, WorldToScreenAndScreenToRayAgree) {
    CameraView cam(GetParam().camera, {1080, 1920});
    const Vector3 p = GetParam().point;
    const Vector3 s = cam.WorldToScreenPoint(p);
    // The ray through that screen point passes through the world point...
    Ray ray = cam.ScreenPointToRay({s.x, s.y});
    const Vector3 toPoint = p - ray.origin;
    const float along = glm::dot(toPoint, ray.direction);
    EXPECT_GT(along, 0.f);
    EXPECT_NEAR(glm::length(toPoint - ray.direction * along), 0.f, 2e-3f);
    // ...and the screen point with its depth comes back to the world point.
    EXPECT_NEAR(glm::length(cam.ScreenToWorldPoint(s) - p), 0.f, 2e-3f);
}

CameraDesc Ortho(Vector3 pos, Vector3 euler, float size) {
    CameraDesc d = Perspective(pos, euler);
    d.projection = Projection::Orthographic;
    d.orthographicSize = size;
    return d;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraRoundTrip,
    ::testing::Values(RoundTripCase{Perspective({0, 0, -10}, {0, 0, 0}), {1, 2, 3}},
                      RoundTripCase{Perspective({0, 6, -12}, {22, 0, 0}, 50), {-3, 0.5f, 2}},
                      RoundTripCase{Perspective({5, 40, 3}, {60, 200, 10}, 35), {4, 30, 10}},
                      RoundTripCase{Ortho({0, 0, -10}, {0, 0, 0}, 5), {2, -3, 4}},
                      RoundTripCase{Ortho({3, 8, -6}, {35, -30, 0}, 12), {1, 1, 1}}));

TEST(CameraView, FrustumCullingKeepsWhatIsInViewOnly) {
    CameraView cam(Perspective({0, 0, -10}, {0, 0, 0}), {100, 100});
    EXPECT_TRUE(cam.IsVisible({{0, 0, 0}, {0.5f, 0.5f, 0.5f}}));
    EXPECT_TRUE(cam.IsVisible({{0, 0, -10}, {1, 1, 1}}));       // around the camera itself
    EXPECT_FALSE(cam.IsVisible({{0, 0, -20}, {1, 1, 1}}));      // behind
    EXPECT_FALSE(cam.IsVisible({{50, 0, 0}, {1, 1, 1}}));       // far to the right
    EXPECT_FALSE(cam.IsVisible({{0, 0, 2000}, {1, 1, 1}}));     // beyond the far plane
    EXPECT_TRUE(cam.IsVisible({{6.5f, 0, 0}, {1, 1, 1}}));      // straddling the right edge
}

}  // namespace
}  // namespace engine
