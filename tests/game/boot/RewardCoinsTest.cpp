// The coins of a win with the game's interface: when the win popup pays, they burst from the
// middle of the screen and each one lands on the counter's coin at the end of its life.
#include "content/FeedbackContent.h"
#include "content/PopupContent.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderModule.h"
#include "game/game_flow/Progress.h"
#include "game/ui/GamePopups.h"
#include "tests/game/boot/BootTestSupport.h"

using namespace boottest;
using namespace game;

namespace {
// The game's interface with the render module, which steps the particles every frame.
struct CoinsEnv : LevelEnv {
    std::unique_ptr<Platform> platform;
    CoinsEnv() {
        PlatformConfig pc;
        pc.width = Screen::kDesignWidth;
        pc.height = Screen::kDesignHeight;
        platform = CreateHeadlessPlatform(pc);
        engine->AddModule<RenderModule>(*platform, RenderModuleDef{});
    }
};
}  // namespace

TEST(RewardCoinsTest, APaidWinsCoinsFlyFromTheMiddleOfTheScreenOntoTheCounter) {
    CoinsEnv g;
    GameObject& eye = g.Active().Create("Main Camera");
    eye.transform().SetPosition({0.f, 3.f, -9.f});
    eye.transform().SetEulerAngles({12.f, 20.f, 0.f});  // wherever the camera looks
    Camera& camera = eye.Add<Camera>();
    ASSERT_TRUE(content::BindRewardCoins(g.Active(), g.hud));
    ParticleSystem* burst = eye.Find("RewardCoins/Burst")->Get<ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    const Vector2 counter = ContentEnv::ScreenPoint(*g.hud.coinsText->_text->transform().parent()->gameObject().Find("Coin"));

    // A level that pays: the test's levels pay nothing unless told.
    ASSERT_NE(LevelLogic::Info(), nullptr);
    LevelLogic::Info()->rewardCoins = 20;
    g.Settle();
    g.Top()->Close();
    g.Settle();
    g.logic->Restart();
    g.StartLevel();
    g.logic->LevelWin();
    g.Frames(3 * 60 + 2);
    g.Settle();
    ASSERT_NE(dynamic_cast<WinPopup*>(g.Top()), nullptr);
    EXPECT_EQ(burst->particleCount(), 0);  // nothing flies before the coins are paid
    const double before = Economy::CoinsCount();
    g.Press("ContinueButton");
    auto onScreen = [&](const Particle& p) {
        const Vector3 s = camera.WorldToScreenPoint(burst->transform().TransformPoint(p.position));
        return Vector2{s.x, s.y};
    };
    int born = 0;
    float farthestLanding = 0.f, nearestStart = 1e9f;
    for (int frame = 0; frame < 150; ++frame) {
        g.Frames(1);
        if (burst->particleCount() > 0 && born == 0) {
            EXPECT_GT(Economy::CoinsCount(), before);
            born = burst->particleCount();
            for (const Particle& p : burst->particles()) nearestStart = std::min(nearestStart, glm::distance(onScreen(p), counter));
        }
        for (const Particle& p : burst->particles())
            if (p.remainingLifetime < 1.f / 60.f) farthestLanding = std::max(farthestLanding, glm::distance(onScreen(p), counter));
    }
    EXPECT_EQ(born, content::kRewardCoinCount);
    EXPECT_GT(nearestStart, 500.f);     // they start in the middle, far from the top corner
    EXPECT_LT(farthestLanding, 12.f);   // and every one lands on the counter's coin
    EXPECT_EQ(burst->particleCount(), 0);
}
