// The sky over the climb: the fade of a sky colour and of the stars with the covered distance
// (steps where a height or band has no width), the level's material against the scene's own, a
// sky left alone by a level that does not touch it, and no sky material at all; the thought
// cloud's emotions; particles drawn to their target.
#include <cmath>

#include "engine/scene/MeshRenderer.h"
#include "engine/scene/RenderSettings.h"
#include "game/flight/CloudHandler.h"
#include "game/flight/SkyboxHandler.h"
#include "game/flight/TargetParticles.h"
#include "tests/game/flight/FlightTestSupport.h"

using namespace flighttest;

namespace {
// A rocket climbing about half a unit a frame from its first frame.
FlightOptions Climbing() {
    FlightOptions o;
    o.config = {{"rocket", {{"move", {{"speed", 25}, {"increasingRate", 50}}}}}};
    return o;
}

void ExpectColor(const Color& actual, const Color& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

SkyColorParameters BlackToWhite(float distance) {
    SkyColorParameters entry;
    entry.name = "_TopColor";
    entry.startColor = Color(0.f, 0.f, 0.f, 0.5f);
    entry.endColor = Color(1.f, 1.f, 1.f, 0.f);  // its alpha is not used
    entry.distance = distance;
    return entry;
}

StarsColorSettings Stars(float from, float to) {
    StarsColorSettings stars;
    stars.startColor = Color(1.f, 0.9f, 0.8f, 0.f);
    stars.endColor = Color(0.f, 0.f, 0.f, 1.f);  // only its alpha is used
    stars.startDistance = from;
    stars.distance = to;
    return stars;
}

// The sky handler over a climbing rocket, with the scene's sky material and a star field.
struct SkyEnv : FlightEnv {
    SkyboxHandler* sky = nullptr;
    MeshRenderer* starField = nullptr;
    std::shared_ptr<Material> sceneSky = std::make_shared<Material>(ShaderKind::Sky);

    explicit SkyEnv(bool withSceneSky = true) : FlightEnv(Climbing()) {
        if (withSceneSky) RenderSettings::Current().skybox = sceneSky;
        starField = &engine->CreateObject("Stars").Add<MeshRenderer>();
        sky = &engine->CreateObject("Sky").Add<SkyboxHandler>();
        sky->_starsPlane = starField;
    }
    float Distance() const { return rocket->Movement()->CoveredDistance(); }
    Color Top() const { return RenderSettings::Current().skybox->GetColor("_TopColor"); }
    Color StarColor() { return starField->material().MainColor(); }
    void Climb(int frames) {
        rocket->Movement()->StartMoveUp();
        Frames(frames);
    }
};
}  // namespace

TEST(SkyTest, ValuesFadeLinearlyFromTheGroundToTheHeight) {
    struct Case {
        float up, down, distance, height, expected;
    };
    const Case cases[] = {
        {0.f, 1.f, 25.f, 100.f, 0.25f},  // black to white over 100, at 25
        {0.f, 1.f, 150.f, 100.f, 1.f},   // above the height: the end value
        {0.f, 1.f, -10.f, 100.f, 0.f},   // below the ground: the start value
        {0.8f, 0.2f, 50.f, 100.f, 0.5f}, // darkening
        {0.f, 1.f, 0.f, 0.f, 1.f},       // no height: a step at the ground
        {0.f, 1.f, 30.f, 0.f, 1.f},
        {0.f, 1.f, -1.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.up << " to " << c.down << " over " << c.height << " at " << c.distance);
        EXPECT_NEAR(SkyboxHandler::Calculate(c.up, c.down, c.distance, c.height), c.expected, 1e-5f);
    }
}

TEST(SkyTest, StarsFadeInOverTheirBandAndStepWhereItHasNoWidth) {
    struct Case {
        float from, to, distance, alpha;
    };
    const Case cases[] = {
        {50.f, 150.f, 0.f, 0.f},    {50.f, 150.f, 50.f, 0.f},  {50.f, 150.f, 100.f, 0.5f},
        {50.f, 150.f, 150.f, 1.f},  {50.f, 150.f, 400.f, 1.f}, {100.f, 100.f, 99.f, 0.f},
        {100.f, 100.f, 100.f, 1.f}, {100.f, 100.f, 300.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.from << ".." << c.to << " at " << c.distance);
        EXPECT_NEAR(SkyboxHandler::StarsAlpha(Stars(c.from, c.to), c.distance), c.alpha, 1e-5f);
    }
}

TEST(SkyTest, TheSceneSkyAndTheStarsFollowTheClimbEveryFrame) {
    SkyEnv env;
    SkyParameters params;
    params.colors.push_back(BlackToWhite(100.f));
    params.stars = Stars(0.f, 50.f);
    env.sky->Initialize(params);
    EXPECT_EQ(env.sky->CurrentMaterial(), env.sceneSky);  // no level material: the scene's own
    ExpectColor(env.Top(), {0.f, 0.f, 0.f, 0.5f});
    ExpectColor(env.StarColor(), {1.f, 0.9f, 0.8f, 0.f});

    for (int step = 0; step < 3; ++step) {
        env.Climb(50);
        const float d = env.Distance();
        SCOPED_TRACE(testing::Message() << "at " << d);
        ASSERT_GT(d, 10.f * static_cast<float>(step + 1));
        const float v = std::min(d / 100.f, 1.f);
        ExpectColor(env.Top(), {v, v, v, 0.5f}, 0.02f);  // the distance grows after the sky's frame
        ExpectColor(env.StarColor(), {1.f, 0.9f, 0.8f, std::min(d / 50.f, 1.f)}, 0.02f);
    }
}

TEST(SkyTest, ALevelMaterialIsCopiedAndALevelThatLeavesTheSkyKeepsTheLastOne) {
    SkyEnv env;
    auto levelSky = std::make_shared<Material>(ShaderKind::Sky);
    levelSky->SetColor("_HorizonColor", Color(0.1f, 0.2f, 0.3f, 1.f));
    NamedMaterials::Register("DuskSky", levelSky);
    SkyParameters dusk;
    dusk.material.name = "DuskSky";
    dusk.colors.push_back(BlackToWhite(100.f));
    env.sky->Initialize(dusk);
    const std::shared_ptr<Material> shown = RenderSettings::Current().skybox;
    ASSERT_NE(shown, levelSky);
    ASSERT_NE(shown, env.sceneSky);
    EXPECT_EQ(shown, env.sky->CurrentMaterial());
    ExpectColor(shown->GetColor("_HorizonColor"), {0.1f, 0.2f, 0.3f, 1.f});
    EXPECT_FALSE(levelSky->HasColor("_TopColor"));  // the asset's material is never written

    SkyParameters untouched;
    untouched.enabled = false;
    untouched.colors.push_back(BlackToWhite(0.f));
    env.sky->Initialize(untouched);
    env.Climb(50);
    EXPECT_EQ(RenderSettings::Current().skybox, shown);
    const float v = env.Distance() / 100.f;
    ExpectColor(env.Top(), {v, v, v, 0.5f}, 0.02f);  // the dusk routine still runs
}

TEST(SkyTest, NoHeightOrBandIsAStepAndIsLogged) {
    SkyEnv env;
    SkyParameters params;
    params.colors.push_back(BlackToWhite(0.f));
    params.stars = Stars(20.f, 20.f);
    params.stars.startColor.a = 0.25f;
    LogCapture log;
    env.sky->Initialize(params, "Levels/L7");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"_TopColor\" in Levels/L7 has distance 0"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "stars' fade in Levels/L7 has a band of no width"));
    ExpectColor(env.Top(), {1.f, 1.f, 1.f, 0.5f});  // white from the ground up, never NaN
    EXPECT_NEAR(env.StarColor().a, 0.25f, 1e-6f);
    env.Climb(60);
    ASSERT_GT(env.Distance(), 20.f);
    EXPECT_NEAR(env.StarColor().a, 1.f, 1e-6f);
}

TEST(SkyTest, WithoutASkyMaterialOnlyTheStarsRun) {
    SkyEnv env(false);
    SkyParameters params;
    params.colors.push_back(BlackToWhite(100.f));
    params.stars = Stars(0.f, 50.f);
    LogCapture log;
    env.sky->Initialize(params);
    EXPECT_EQ(env.sky->CurrentMaterial(), nullptr);
    EXPECT_EQ(RenderSettings::Current().skybox, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no sky material"));
    env.Climb(50);
    EXPECT_NEAR(env.StarColor().a, std::min(env.Distance() / 50.f, 1.f), 0.02f);
    EXPECT_GT(env.StarColor().a, 0.2f);
}

TEST(CloudHandlerTest, PlaysThePuffWithTheFirstSymbolOfTheEmotionAndGoesAfterFiveSeconds) {
    struct Case {
        EmoType emotion;
        int shownSymbol;  // index in the cloud's list; -1: the puff alone
    };
    // Two happy symbols (only the first shows) and a scared one; no crying symbol.
    const Case cases[] = {{EmoType::Happy, 0}, {EmoType::Scared, 2}, {EmoType::Cry, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.emotion));
        gametest::GameEnv env;
        GameObject& root = env.engine->CreateObject("Cloud");
        auto& cloud = root.Add<CloudHandler>();
        auto effect = [&](const char* name, bool active) {
            GameObject& go = root.CreateChild(name);
            auto& ps = go.Add<ParticleSystem>();
            ps.playOnAwake = false;
            go.SetActive(active);
            return &ps;
        };
        cloud.mainParticle = effect("Puff", true);
        const EmoType kinds[] = {EmoType::Happy, EmoType::Happy, EmoType::Scared};
        std::vector<ParticleSystem*> symbols;
        for (EmoType kind : kinds) {
            symbols.push_back(effect("Symbol", false));
            cloud.emotions.push_back({symbols.back(), kind});
        }
        Ref<GameObject> alive(&root);

        cloud.Initialize(c.emotion);
        EXPECT_TRUE(cloud.mainParticle->isPlaying());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(symbols[i]->gameObject().activeSelf(), i == c.shownSymbol) << "symbol " << i;
            EXPECT_EQ(symbols[i]->isPlaying(), i == c.shownSymbol) << "symbol " << i;
        }
        env.engine->RunFrames(4 * 60);
        EXPECT_TRUE(alive);
        env.engine->RunFrames(2 * 60);
        EXPECT_FALSE(alive);
    }
}

TEST(TargetParticlesTest, ParticlesPastTheirDelayCloseInOnTheTarget) {
    struct Case {
        SimulationSpace space;
        Vector3 start;      // in the effect's simulation space
        float lifetime, remaining;
        Vector3 expected;   // in world space, after one frame
    };
    // The effect sits at (10, 0, 0); the target at (10, 20, 0); _delay 0.1.
    const Case cases[] = {
        {SimulationSpace::Local, {0.f, 0.f, 0.f}, 2.f, 0.95f, {10.f, 10.f, 0.f}},   // k = 0.95 / 1.9
        {SimulationSpace::World, {10.f, 0.f, 0.f}, 2.f, 0.95f, {10.f, 10.f, 0.f}},
        {SimulationSpace::Local, {4.f, 0.f, 0.f}, 1.1f, 0.f, {10.f, 20.f, 0.f}},    // at its end: on the target
        {SimulationSpace::Local, {4.f, 0.f, 0.f}, 2.f, 1.95f, {14.f, 0.f, 0.f}},    // still within its delay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start.x << " remaining " << c.remaining);
        gametest::GameEnv env;
        GameObject& fx = env.engine->CreateObject("Coins");
        fx.transform().SetPosition({10.f, 0.f, 0.f});
        auto& ps = fx.Add<ParticleSystem>();
        ps.rateOverTime = 0.f;
        ps.simulationSpace = c.space;
        ps.Play();
        Transform& target = env.engine->CreateObject("Counter").transform();
        target.SetPosition({10.f, 20.f, 0.f});
        auto& pull = fx.Add<TargetParticles>();
        pull._effect = &ps;
        pull.SetTarget(&target);
        Particle p;
        p.position = c.start;
        p.startLifetime = c.lifetime;
        p.remainingLifetime = c.remaining;
        ps.SetParticles(std::span<const Particle>(&p, 1));
        pull.OnFrame();
        ASSERT_EQ(pull.Count(), 1);
        const Vector3 local = ps.particles()[0].position;
        const Vector3 world = c.space == SimulationSpace::Local ? fx.transform().TransformPoint(local) : local;
        EXPECT_NEAR(world.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(world.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(world.z, c.expected.z, 1e-4f);
    }
}

TEST(TargetParticlesTest, WithoutAnEffectItSwitchesItselfOff) {
    gametest::GameEnv env;
    auto& pull = env.engine->CreateObject("Coins").Add<TargetParticles>();
    env.engine->Frame();
    EXPECT_FALSE(pull.enabled());
}
