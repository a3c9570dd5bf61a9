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
};

}  // namespace looks
