#pragma once
// The looks tests' world: the shared drawing world of the tests, with physics for the bodies the
// dressed figures are made on. LIFTLOAD_TEST_CAPTURES=DIR keeps each capture as looks-<tag>.png.
#include <string>

#include "engine/physics/components/PhysicsComponents.h"
#include "tests/support/SceneKit.h"

namespace looks {

using namespace engine;

using engine::testing::Pixels;
using engine::testing::Rgba;

// The shared drawing world, with physics standing still: the figures hold the pose they were
// built in.
struct World : ::engine::testing::World {
    explicit World(IntSize screen = {64, 64}, bool withGl = false) : ::engine::testing::World(screen, withGl) {
        engine->AddModule<PhysicsModule>();
        Physics::SetGravity(Vector3{0.f});
    }
    Pixels Capture(const std::string& tag) { return CaptureFrame("looks-" + tag); }

    // The main camera at `from` looking at `at` over a plain sky-blue backdrop, and the sun.
    Camera& Stage(const Vector3& from, const Vector3& at) {
        GameObject& cam = Create("Camera");
        cam.tag = "MainCamera";
        cam.transform().SetPosition(from);
        cam.transform().LookAt(at);
        Camera& camera = cam.Add<Camera>();
        camera.fieldOfView = 40.f;
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color::Hex(0xbfe6ff);
        GameObject& sun = Create("Sun");
        sun.transform().SetEulerAngles({50.f, 20.f, 0.f});
        sun.Add<Light>().intensity = 0.6f;
        return camera;
    }
};

}  // namespace looks
