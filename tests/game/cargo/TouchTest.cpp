// The world's touch handler: what it reports of a finger on the world, and when it listens.
#include "tests/game/cargo/CargoTestSupport.h"

using namespace cargotest;

namespace {

// Places two touchable boxes and one on another layer, then logs each change of the touched object
// and of the down state in one list, so that tests can check their order. subs is declared after
// log and is therefore destroyed first, while the list its callbacks write to still exists.
struct TouchEnv : CargoEnv {
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* wall = nullptr;  // on a layer the handler does not look at
    std::vector<std::string> log;
    SubscriptionBag subs;

    TouchEnv() {
        left = &Target("Left", {-0.5f, 1.f, 0.f}, kDragLayer);
        right = &Target("Right", {0.5f, 1.f, 0.f}, kDragLayer);
        wall = &Target("Wall", {0.f, 2.f, 0.f}, kDefaultLayer);
        // The level starts before the subscriptions are made, so changes during the start do not
        // get into the log.
        Start();
        subs.Add(Touch().touchObject.SubscribeChanges(
            [this](const Ref<GameObject>& o) { log.push_back("object " + (o ? o->name : std::string("none"))); }));
        subs.Add(Touch().isDown.SubscribeChanges([this](const bool& d) { log.push_back(d ? "down" : "up"); }));
    }
    GameObject& Target(const char* name, const Vector3& at, int layer) {
        GameObject& go = engine->CreateObject(name);
        go.SetLayer(layer);
        go.transform().SetPosition(at);
        // A cube of 0.4 around its centre: Left covers x from -0.7 to -0.3 and Right from 0.3 to
        // 0.7, so a tap at one centre cannot meet the other.
        go.Add<BoxCollider>().SetSize(Vector3(0.4f));
        return go;
    }
    void Tap(const GameObject& on) { Tap(ScreenOf(on.transform().position())); }
    // Press and release get a frame each, so the handler sees them in separate updates.
    void Tap(Vector2 at) {
        Down(at);
        engine->Frame();
        Up(at);
        engine->Frame();
    }
    using Log = std::vector<std::string>;
};

TEST(TouchHandler, ATouchOnEmptySpaceChangesNothing) {
    TouchEnv env;
    env.Tap(*env.left);
    // The first tap has set Left as the touched object. Clearing the log leaves only what the two
    // misses would add.
    env.log.clear();
    env.Tap(Vector2(1000.f, 1800.f));
    env.Tap(*env.wall);
    EXPECT_TRUE(env.log.empty());
    EXPECT_EQ(env.Touch().touchObject.Value().Get(), env.left) << "the last touched object is kept";
    EXPECT_FALSE(env.Touch().isDown.Value());
}

TEST(TouchHandler, AnotherObjectIsNamedBeforeThePointerIsDownAndTheSameOneOnlyOnce) {
    TouchEnv env;
    env.Tap(*env.left);
    env.Tap(*env.left);
    env.Tap(*env.right);
    // The second tap on Left adds no object line, because only a changed value is reported. The
    // new object is set before the down state, so whoever reacts to down already reads the right
    // object.
    EXPECT_EQ(env.log, (TouchEnv::Log{"object Left", "down", "up", "down", "up", "object Right", "down", "up"}));
    Vector2 at = env.ScreenOf(env.right->transform().position());
    EXPECT_EQ(env.Touch().mousePosition.Value(), Vector3(at.x, at.y, 0.f));
}

TEST(TouchHandler, ATouchAndReleaseInOneFrameAreBothSeenInThatOrder) {
    TouchEnv env;
    Vector2 at = env.ScreenOf(env.left->transform().position());
    // Both events wait for the same frame; reading only the pointer's final state would miss the
    // touch.
    env.Down(at);
    env.Up(at);
    env.engine->Frame();
    EXPECT_EQ(env.log, (TouchEnv::Log{"object Left", "down", "up"}));
}

TEST(TouchHandler, NothingIsSeenWhileTheLevelIsNotStarted) {
    TouchEnv env;
    env.events->IsStarted = false;
    env.Tap(*env.left);
    EXPECT_TRUE(env.log.empty());

    // Held down across the start: never a touch-down.
    Vector2 at = env.ScreenOf(env.left->transform().position());
    // This press falls into a frame in which the handler is not listening. Since isDown stays
    // false, the later release changes nothing either and logs no up.
    env.Down(at);
    env.engine->Frame();
    env.events->IsStarted = true;
    env.Frames(3);
    EXPECT_TRUE(env.log.empty());
    env.Up(at);
    env.engine->Frame();
    EXPECT_TRUE(env.log.empty());

    // A release while not started is missed: the pointer reads down until the next release seen.
    env.Down(at);
    env.engine->Frame();
    env.events->IsStarted = false;
    env.Up(at);
    env.engine->Frame();
    env.events->IsStarted = true;
    EXPECT_TRUE(env.Touch().isDown.Value());
    // isDown is still true from the missed release, so this press reports only the new object and
    // no second down. Its release then logs the up.
    env.Tap(*env.right);
    EXPECT_EQ(env.log, (TouchEnv::Log{"object Left", "down", "object Right", "up"}));
}

TEST(TouchHandler, AHandlerWithoutLayersHitsNothing) {
    TouchEnv env;
    env.Touch().touchMask = 0;
    env.Tap(*env.left);
    EXPECT_TRUE(env.log.empty());
    // A default handler starts without layers, so its mask must be set before it can hit anything.
    // A default updater already holds one handler.
    EXPECT_EQ(TouchHandler().touchMask, 0u);
    EXPECT_EQ(TouchHandlersUpdater().handlers.size(), 1u);
}

TEST(TouchPanel, NotesWhileItIsPressed) {
    CargoEnv env;
    Canvas& hud = ui::CreateCanvas("Hud");
    // The stretched panel fills the canvas, so the point pressed below lies on it.
    GameObject& panel = ui::CreateImage(hud.transform(), "Panel", RectDef::Stretch()).gameObject();
    auto& touch = panel.Add<TouchPanel>();
    env.Start();
    env.Down({500.f, 500.f});
    env.engine->Frame();
    EXPECT_TRUE(touch.isDown);
    env.Up({500.f, 500.f});
    env.engine->Frame();
    EXPECT_FALSE(touch.isDown);
}

}  // namespace
