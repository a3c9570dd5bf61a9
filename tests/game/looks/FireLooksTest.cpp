// The engine's fire as it is drawn: under the bell, over the palest sky of a climb, the flames
// read orange and yellow, not the white that added light gives on a light sky.
#include <gtest/gtest.h>

#include "content/GameContent.h"
#include "game/rocket/Fuel.h"
#include "tests/game/looks/LooksKit.h"

namespace looks {
namespace {

TEST(FireLooksPixels, TheFlamesUnderTheBellAreWarmOnThePalestSky) {
    REQUIRE_GL();
    World w({160, 320}, true);
    Camera& camera = w.Stage({0.f, -0.8f, -5.f}, {0.f, -0.8f, 0.f});
    camera.backgroundColor = Color::Hex(0xe9f6ff);  // the sky near the top of a climb
    GameObject& bell = w.Create("Engine");
    bell.transform().SetEulerAngles({180.f, 0.f, 0.f});  // upturned, as on the rocket: it opens downwards
    game::FuelEffects& effects = content::BuildEngineFlames(bell);
    w.engine->RunFrames(1);  // the effects start stopped, at their first frame
    for (const char* which : {"Full", "Half"}) {
        for (auto& pair : effects._fireParticles) {
            pair.full->Stop(true, StopBehavior::StopEmittingAndClear);
            pair.half->Stop(true, StopBehavior::StopEmittingAndClear);
            (std::string(which) == "Full" ? pair.full : pair.half)->Play();
        }
        w.engine->RunFrames(40);
        Pixels shot = w.Capture(std::string("fire-") + which);
        // Down the flame's first metre under the bell, each step across its middle shows orange
        // to yellow somewhere.
        int warm = 0, looked = 0;
        for (float y = -0.1f; y >= -0.8f; y -= 0.05f, ++looked) {
            bool any = false;
            for (float x = -0.2f; x <= 0.2f; x += 0.04f) {
                const Rgba p = shot.AtScreen(camera.WorldToScreenPoint({x, y, 0.f}));
                any = any || (p.r > 200 && p.r > p.b + 90 && p.g > p.b + 20);
            }
            warm += any ? 1 : 0;
        }
        EXPECT_GE(warm * 3, looked * 2) << which << ": " << warm << " of " << looked << " points under the bell are warm";
        // Beside the flame the sky is untouched.
        const Rgba sky = shot.AtScreen(camera.WorldToScreenPoint({1.2f, -0.5f, 0.f}));
        EXPECT_GT(sky.b, 240) << which;
    }
}

}  // namespace
}  // namespace looks
