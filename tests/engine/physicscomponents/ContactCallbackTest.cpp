// Trigger and collision callbacks through the components: who hears them, what they carry, in
// which order, and what happens when a callback disables, deactivates or destroys things.
#include "tests/engine/physicscomponents/PhysicsKit.h"

namespace physicstest {
namespace {

using Contacts = PhysicsFixture;

struct FrameAction : Behaviour {
    std::function<void(Behaviour&)> action;
    explicit FrameAction(std::function<void(Behaviour&)> a) : action(std::move(a)) {}
    void OnFrame() override { action(*this); }
};

TEST_F(Contacts, BallFallingThroughATriggerEntersAndLeaves) {
    ContactLog log;
    GameObject& zone = Make("Zone", {0, 2, 0});
    zone.Add<BoxCollider>().SetIsTrigger(true);
    zone.Add<ContactProbe>(&log);
    Rigidbody& ball = Ball("Ball", {0, 4, 0}, 0.1f);
    ball.gameObject().Add<ContactProbe>(&log);

    Frames(100);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Zone:TriggerEnter:Ball", "Ball:TriggerEnter:Zone",
                                                   "Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone"}));
    // Triggers never push: the ball fell freely through it.
    EXPECT_LT(ball.position().y, 0.f);
}

TEST_F(Contacts, LandingCarriesContactsAndRelativeVelocity) {
    ContactLog log;
    BoxCollider& ground = Ground();
    ContactProbe& groundProbe = ground.gameObject().Add<ContactProbe>(&log);
    Rigidbody& ball = Ball("Ball", {0, 1, 0}, 0.25f);
    ContactProbe& ballProbe = ball.gameObject().Add<ContactProbe>(&log);
    Frames(60);
    ASSERT_EQ(log.Count("Ball:CollisionEnter:Ground"), 1);
    ASSERT_EQ(log.Count("Ground:CollisionEnter:Ball"), 1);

    // The ball's view: the ground, no body; normals point from the ground up to the ball.
    const Collision& seenByBall = ballProbe.lastEnter;
    EXPECT_EQ(seenByBall.collider, &ground);
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByBall.gameObject, &ground.gameObject());
    ASSERT_FALSE(ballProbe.lastContacts.empty());
    EXPECT_TRUE(Near(ballProbe.lastContacts[0].normal, {0, 1, 0}, 1e-3f));
    EXPECT_NEAR(ballProbe.lastContacts[0].point.y, 0.f, 0.01f);
    // Falling 0.75 gives about 3.8 down; seen from the ground the other way round.
    EXPECT_LT(seenByBall.relativeVelocity.y, -3.f);
    const Collision& seenByGround = groundProbe.lastEnter;
    EXPECT_EQ(seenByGround.rigidbody, &ball);
    EXPECT_EQ(seenByGround.gameObject, &ball.gameObject());
    EXPECT_TRUE(Near(groundProbe.lastContacts[0].normal, {0, -1, 0}, 1e-3f));
    EXPECT_TRUE(Near(seenByGround.relativeVelocity, -seenByBall.relativeVelocity, 1e-5f));

    // Lifted off: both hear the end.
    ball.transform().SetPosition({0, 3, 0});
    Frames(1);
    EXPECT_EQ(log.Count("Ball:CollisionExit:Ground"), 1);
    EXPECT_EQ(log.Count("Ground:CollisionExit:Ball"), 1);
}

TEST_F(Contacts, BodyObjectHearsItsChildCollidersContacts) {
    ContactLog log;
    Ground();
    GameObject& cart = Make("Cart", {0, 1, 0});
    cart.Add<Rigidbody>();
    cart.Add<ContactProbe>(&log);
    GameObject& wheel = Make("Wheel", {0, 1, 0}, &cart.transform());
    wheel.Add<SphereCollider>().SetRadius(0.2f);
    wheel.Add<ContactProbe>(&log);
    Frames(60);
    EXPECT_EQ(log.Count("Wheel:CollisionEnter:Ground"), 1);
    EXPECT_EQ(log.Count("Cart:CollisionEnter:Ground"), 1);
    EXPECT_EQ(log.Count("Ground:CollisionEnter:Wheel"), 0);  // the ground has no probe
}

TEST(ContactOrder, CallbacksComeInInstanceIdOrder) {
    // Three balls enter one trigger in the same step; each run hears them in the same order.
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        Engine local;
        Application::SetTargetFrameRate(50);
        ContactLog log;
        GameObject& zone = local.CreateObject("Zone");
        zone.transform().SetPosition({0, 0, 0});
        BoxCollider& box = zone.Add<BoxCollider>();
        box.SetSize({10, 1, 1});
        box.SetIsTrigger(true);
        zone.Add<ContactProbe>(&log);
        for (const char* name : {"C", "A", "B"}) {
            GameObject& b = local.CreateObject(name);
            b.transform().SetPosition({float(name[0] - 'A') * 2.f - 2.f, 0.7f, 0});
            b.Add<SphereCollider>().SetRadius(0.1f);
            b.Add<Rigidbody>().SetVelocity({0, -5, 0});
            b.Get<Rigidbody>()->SetUseGravity(false);
        }
        local.RunFrames(3);
        // The balls were made C, A, B: their enters come in that order.
        std::vector<std::string> enters;
        for (const auto& l : log.lines)
            if (l.find("TriggerEnter") != std::string::npos) enters.push_back(l);
        EXPECT_EQ(enters, (std::vector<std::string>{"Zone:TriggerEnter:C", "Zone:TriggerEnter:A", "Zone:TriggerEnter:B"}));
        if (run == 0) first = log.lines;
        else EXPECT_EQ(log.lines, first);
    }
}

// What a callback may do to the objects of the contact, and the exits that follow.
enum class Act { DestroyOther, DeactivateOther, DisableOwnCollider, DestroySelf };

struct ActCase {
    const char* name;
    Act act;
    bool otherStillExists;
};

class ContactActs : public PhysicsFixture, public ::testing::WithParamInterface<ActCase> {};

TEST_P(ContactActs, InsideACallbackIsSafeAndGivesTheMatchingExits) {
    const ActCase& c = GetParam();
    ContactLog log;
    GameObject& zone = Make("Zone", {0, 0, 0});
    BoxCollider& zoneBox = zone.Add<BoxCollider>();
    zoneBox.SetSize({4, 1, 4});
    zoneBox.SetIsTrigger(true);
    ContactProbe& zoneProbe = zone.Add<ContactProbe>(&log);
    Rigidbody& ball = Ball("Ball", {0, 1.f, 0}, 0.1f, false);
    ball.gameObject().Add<ContactProbe>(&log);
    // A bystander already inside, resting, so an exit that should not happen would show.
    Rigidbody& resting = Ball("Resting", {1.5f, 0, 1.5f}, 0.1f, false);
    resting.gameObject().Add<ContactProbe>(&log);
    Frames(2);
    ASSERT_EQ(log.Count("Zone:TriggerEnter:Resting"), 1);

    Ref<GameObject> ballObject(&ball.gameObject());
    zoneProbe.onTriggerEnter = [&](ContactProbe& self, Collider& other) {
        if (other.gameObject().name != "Ball") return;
        switch (c.act) {
            case Act::DestroyOther: Destroy(other.gameObject()); break;
            case Act::DeactivateOther: other.gameObject().SetActive(false); break;
            case Act::DisableOwnCollider: self.gameObject().Get<Collider>()->SetEnabled(false); break;
            case Act::DestroySelf: Destroy(self.gameObject()); break;
        }
    };
    log.lines.clear();
    ball.SetVelocity({0, -10, 0});  // inside in two steps
    Frames(3);

    EXPECT_EQ(log.Count("Zone:TriggerEnter:Ball"), 1);
    switch (c.act) {
        case Act::DestroyOther:
        case Act::DeactivateOther:
            // The zone hears the ball leave; the ball, gone or asleep, hears nothing more.
            EXPECT_EQ(log.Count("Zone:TriggerExit:Ball"), 1);
            EXPECT_EQ(log.Count("Ball:TriggerExit:Zone"), 0);
            EXPECT_EQ(log.Count("Zone:TriggerExit:Resting"), 0);
            break;
        case Act::DisableOwnCollider:
            // The zone switched off: everything inside leaves, each side hearing of it.
            EXPECT_EQ(log.Count("Zone:TriggerExit:Ball"), 1);
            EXPECT_EQ(log.Count("Ball:TriggerExit:Zone"), 1);
            EXPECT_EQ(log.Count("Zone:TriggerExit:Resting"), 1);
            EXPECT_EQ(log.Count("Resting:TriggerExit:Zone"), 1);
            break;
        case Act::DestroySelf:
            EXPECT_EQ(log.Count("Ball:TriggerExit:Zone"), 1);
            EXPECT_EQ(log.Count("Resting:TriggerExit:Zone"), 1);
            EXPECT_EQ(log.Count("Zone:TriggerExit:Ball"), 0);
            break;
    }
    EXPECT_EQ(bool(ballObject), c.otherStillExists);
    // The world goes on: the bystander is still simulated, and nothing more is heard.
    log.lines.clear();
    Frames(5);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_TRUE(Vec::IsFinite(resting.position()));
}

INSTANTIATE_TEST_SUITE_P(Acts, ContactActs,
                         ::testing::Values(ActCase{"DestroyOther", Act::DestroyOther, false},
                                           ActCase{"DeactivateOther", Act::DeactivateOther, true},
                                           ActCase{"DisableOwnCollider", Act::DisableOwnCollider, true},
                                           ActCase{"DestroySelf", Act::DestroySelf, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, DestroyedOutsideTheStepStillSendsItsExits) {
    ContactLog log;
    GameObject& zone = Make("Zone", {0, 0, 0});
    zone.Add<BoxCollider>().SetIsTrigger(true);
    zone.Add<ContactProbe>(&log);
    Rigidbody& ball = Ball("Ball", {0, 0, 0}, 0.1f, false);
    Frames(2);
    ASSERT_EQ(log.Count("Zone:TriggerEnter:Ball"), 1);
    // Destroyed from a frame hook, after this frame's step: it is freed before the next step
    // could see it go.
    ball.gameObject().Add<FrameAction>([](Behaviour& self) { Destroy(self.gameObject()); });
    Frames(1);
    EXPECT_EQ(log.Count("Zone:TriggerExit:Ball"), 1);
    Frames(3);
    EXPECT_EQ(log.Count("Zone:TriggerExit:Ball"), 1);
}

TEST_F(Contacts, ReactivatedColliderEntersAgain) {
    ContactLog log;
    GameObject& zone = Make("Zone", {0, 0, 0});
    zone.Add<BoxCollider>().SetIsTrigger(true);
    zone.Add<ContactProbe>(&log);
    Rigidbody& ball = Ball("Ball", {0, 0, 0}, 0.1f, false);
    Frames(2);
    ball.gameObject().SetActive(false);
    Frames(2);
    ball.gameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Zone:TriggerEnter:Ball", "Zone:TriggerExit:Ball",
                                                   "Zone:TriggerEnter:Ball"}));
}

TEST_F(Contacts, SwitchingTriggerToSolidChangesTheCallbacks) {
    ContactLog log;
    BoxCollider& ground = Ground();
    ground.SetIsTrigger(true);
    ground.gameObject().Add<ContactProbe>(&log);
    Rigidbody& ball = Ball("Ball", {0, 0.2f, 0}, 0.25f, false);
    Frames(2);
    ASSERT_EQ(log.Count("Ground:TriggerEnter:Ball"), 1);
    ground.SetIsTrigger(false);
    ball.transform().SetPosition({0, 0.24f, 0});
    Frames(2);
    EXPECT_EQ(log.Count("Ground:TriggerExit:Ball"), 1);
    EXPECT_EQ(log.Count("Ground:CollisionEnter:Ball"), 1);
}

}  // namespace
}  // namespace physicstest
