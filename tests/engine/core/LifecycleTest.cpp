// The order in which the engine calls behaviour hooks, as a table of recorded calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Core.h"

using namespace engine;

namespace {
// Where the probes record. Null turns recording off, so hooks that run outside a test's log write
// nowhere.
std::vector<std::string>* g_log = nullptr;
void Rec(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// Records its create, enable, disable, frame, physics and destroy hooks as "id.hook". The optional
// callbacks let a test act from inside a hook; they run after the entry is written, so whatever
// they set off appears behind it in the log.
struct Probe : Behaviour {
    std::string id;
    std::function<void(Probe&)> onCreate, onFirstFrame, onFrame;
    explicit Probe(std::string i = "") : id(std::move(i)) {}
    void OnCreate() override {
        Rec(id + ".create");
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override { Rec(id + ".enable"); }
    void OnDisable() override { Rec(id + ".disable"); }
    void OnFirstFrame() override {
        Rec(id + ".first");
        if (onFirstFrame) onFirstFrame(*this);
    }
    void OnFrame() override {
        Rec(id + ".frame");
        if (onFrame) onFrame(*this);
    }
    void OnLateFrame() override { Rec(id + ".late"); }
    void OnPhysicsStep() override { Rec(id + ".step"); }
    void OnDestroy() override { Rec(id + ".destroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    // The log is declared after the engine and so is destroyed before it. Hooks run by the
    // engine's own teardown would write to a dead vector if the pointer were still set.
    void TearDown() override { g_log = nullptr; }
    // Hands over the entries and empties the log, so each comparison sees only what happened since
    // the last one.
    std::vector<std::string> Take() {
        auto out = log;
        log.clear();
        return out;
    }
    Engine engine;
    std::vector<std::string> log;
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(LifecycleTest, HooksRunInTheWrittenOrder) {
    Time::SetFixedDeltaTime(1.f / 60.f);  // exactly one step a frame at 60 fps
    GameObject& a = engine.CreateObject("A");
    a.Add<Probe>("a");
    GameObject& b = engine.CreateObject("B");
    b.Add<Probe>("b");
    EXPECT_EQ(Take(), (V{"a.create", "a.enable", "b.create", "b.enable"}));
    engine.Frame();
    // No physics step before the first frame hook; then first frames, frames, late frames.
    EXPECT_EQ(Take(), (V{"a.first", "b.first", "a.frame", "b.frame", "a.late", "b.late"}));
    engine.Frame();
    EXPECT_EQ(Take(), (V{"a.step", "b.step", "a.frame", "b.frame", "a.late", "b.late"}));
    Destroy(a);
    EXPECT_EQ(Take(), V{});  // deferred to the end of the frame
    engine.Frame();
    // An object marked for destruction gets no more step, frame or late hooks, even though its
    // teardown waits until the others have had theirs.
    EXPECT_EQ(Take(), (V{"b.step", "b.frame", "b.late", "a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, TemplatesBuildTheWholeTreeBeforeAnyHook) {
    // Hooks are held back until this builder returns: "built" is logged first, so the root's
    // OnCreate can already find the child.
    engine.RegisterTemplate("Thing", [](GameObject& root) {
        root.Add<Probe>("root");
        GameObject& child = root.CreateChild("Child");
        child.Add<Probe>("child");
        Rec("built");
    });
    GameObject* go = Instantiate("Thing");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "Thing");
    EXPECT_EQ(Take(), (V{"built", "root.create", "root.enable", "child.create", "child.enable"}));
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivation) {
    GameObject& parent = engine.CreateObject("P");
    // Inactive before the child exists, so the child is inactive through its parent and its probe
    // gets no hook on being added.
    parent.SetActive(false);
    GameObject& child = parent.CreateChild("C");
    child.Add<Probe>("c");
    EXPECT_EQ(Take(), V{});
    parent.SetActive(true);
    EXPECT_EQ(Take(), (V{"c.create", "c.enable"}));
    parent.SetActive(false);
    EXPECT_EQ(Take(), (V{"c.disable"}));
    engine.Frame();
    EXPECT_EQ(Take(), V{});
    // Create does not run a second time. The first-frame hook is still owed, because the earlier
    // activation ended before a frame ran.
    parent.SetActive(true);
    engine.Frame();
    EXPECT_EQ(Take(), (V{"c.enable", "c.first", "c.frame", "c.late"}));
}

TEST_F(LifecycleTest, ObjectsMadeAndDestroyedInsideHooks) {
    GameObject& a = engine.CreateObject("A");
    auto& pa = a.Add<Probe>("a");
    pa.onFrame = [this](Probe& self) {
        // The count is already 1 while the first frame's hooks run.
        if (Time::frameCount() == 1) {
            GameObject& n = engine.CreateObject("N");
            n.Add<Probe>("n");  // created during frame hooks: waits for the next frame
            Destroy(self.gameObject());
        }
    };
    engine.Frame();
    // There is no a.late: the object was destroyed in its frame hook and loses the rest of the
    // frame. The new one gets create and enable on the spot, but its first-frame hook waits.
    EXPECT_EQ(Take(), (V{"a.create", "a.enable", "a.first", "a.frame", "n.create", "n.enable", "a.disable", "a.destroy"}));
    engine.Frame();
    EXPECT_EQ(Take(), (V{"n.first", "n.frame", "n.late"}));
}

TEST_F(LifecycleTest, DestroyRunsChildrenFirstAndRefsEmptyAfterTheFrame) {
    GameObject& p = engine.CreateObject("P");
    p.Add<Probe>("p");
    GameObject& c = p.CreateChild("C");
    c.Add<Probe>("c");
    engine.Frame();
    Take();
    Ref<GameObject> ref(&c);
    Destroy(p);
    EXPECT_TRUE(ref);  // still answers until the end of the frame
    engine.Frame();
    EXPECT_FALSE(ref);
    V teardown;
    // Keeps just the disable and destroy entries, so the comparison is about teardown order alone.
    for (auto& s : Take())
        if (s.find("disable") != std::string::npos || s.find("destroy") != std::string::npos) teardown.push_back(s);
    // A child completes both teardown hooks before its parent begins, so a parent's OnDisable runs
    // when its children are already destroyed.
    EXPECT_EQ(teardown, (V{"c.disable", "c.destroy", "p.disable", "p.destroy"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotEnabled) {
    GameObject& g = engine.CreateObject("G");
    g.SetActive(false);
    auto& p = g.Add<Probe>("p");
    // Switched off while the object is inactive, before create has run. Activation then owes it
    // create but not enable.
    p.SetEnabled(false);
    g.SetActive(true);
    EXPECT_EQ(Take(), (V{"p.create"}));
    engine.Frame();
    EXPECT_EQ(Take(), V{});
    p.SetEnabled(true);
    engine.Frame();
    // The first-frame hook belongs to the first frame in which the behaviour is enabled, not to
    // the frame after its creation.
    EXPECT_EQ(Take(), (V{"p.enable", "p.first", "p.frame", "p.late"}));
}

TEST_F(LifecycleTest, InstantiateFromInsideOnCreate) {
    engine.RegisterTemplate("Leaf", [](GameObject& root) { root.Add<Probe>("leaf"); });
    GameObject& a = engine.CreateObject("A");
    // Inactive so that onCreate can be set in time; on an active object OnCreate would already
    // have run inside Add.
    a.SetActive(false);
    auto& p = a.Add<Probe>("a");
    p.onCreate = [](Probe& self) { Instantiate("Leaf", &self.transform()); };
    a.SetActive(true);
    // The leaf goes through create and enable inside a's OnCreate, which is why both come before
    // a.enable.
    EXPECT_EQ(Take(), (V{"a.create", "leaf.create", "leaf.enable", "a.enable"}));
    EXPECT_NE(a.Find("Leaf"), nullptr);
}

TEST(CloneTest, InstantiateOfALiveObjectPointsInnerReferencesAtTheCopies) {
    struct Holder : Behaviour {
        // One reference points into the tree that is copied and one out of it. The copy must turn
        // the first to its own child and leave the second alone.
        Ref<GameObject> inner, outer;
        int value = 0;
    };
    Engine engine;
    GameObject& outside = engine.CreateObject("Outside");
    GameObject& src = engine.CreateObject("Src");
    GameObject& child = src.CreateChild("Child");
    auto& h = src.Add<Holder>();
    h.inner = &child;
    h.outer = &outside;
    h.value = 7;
    GameObject* copy = Instantiate(src);
    ASSERT_NE(copy, nullptr);
    auto* hc = copy->Get<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->value, 7);
    EXPECT_EQ(hc->inner.Get(), copy->Find("Child"));
    EXPECT_NE(hc->inner.Get(), &child);
    EXPECT_EQ(hc->outer.Get(), &outside);
    EXPECT_NE(copy->GetInstanceID(), src.GetInstanceID());
}

// A scene built in steps: at once, every step runs in order; asynchronously, one a frame, the
// progress rising by an equal share of 0.9 each time, done with the last.
TEST(SceneTest, AScenesBuildStepsRunOneAFrameWhenLoadedAsynchronously) {
    Engine engine;
    std::vector<std::string> built;
    std::vector<SceneBuilder> steps;
    // Each step keeps its own copy of the pointer to a literal, which outlives the loop, while
    // built is shared by reference.
    for (const char* name : {"A", "B", "C", "D"})
        steps.push_back([&built, name](Scene& s) {
            s.Create(name);
            built.push_back(name);
        });
    engine.RegisterScene(0, "Boot", [](Scene&) {});
    engine.RegisterScene(1, "Game", steps);
    engine.LoadSceneNow(1);
    EXPECT_EQ(built, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_NE(engine.ActiveScene().Find("D"), nullptr);

    // Back to the other scene, so the name and the empty list show that the next build starts
    // afresh.
    engine.LoadSceneNow(0);
    built.clear();
    auto op = engine.LoadSceneAsync(1);
    // Holds back the switch of scenes, which leaves the finished load waiting at 0.9.
    op->allowSceneActivation = false;
    // Four steps share 0.9, so each adds 0.225.
    for (float want : {0.225f, 0.45f, 0.675f, 0.9f}) {
        EXPECT_FALSE(op->isDone);
        engine.Frame();
        EXPECT_FLOAT_EQ(op->progress, want);
        // Turns the progress back into a step count, 1 to 4. Adding 0.5 rounds to nearest, so a
        // quotient of 2.9999 is not cut to 2.
        EXPECT_EQ(built.size(), size_t(want / 0.225f + 0.5f));
        EXPECT_EQ(engine.ActiveScene().name(), "Boot");
    }
    // isDone means that the steps have all run; the old scene is still the active one.
    EXPECT_TRUE(op->isDone);
    engine.Frame();
    EXPECT_EQ(built.size(), 4u) << "a finished load builds nothing more while it waits";
    op->allowSceneActivation = true;
    engine.Frame();
    EXPECT_EQ(engine.ActiveScene().name(), "Game");
    EXPECT_NE(engine.ActiveScene().Find("A"), nullptr);
    EXPECT_NE(engine.ActiveScene().Find("D"), nullptr);
}

TEST(SceneTest, AsyncLoadWaitsForActivationAndUnloadDestroysObjects) {
    Engine engine;
    std::vector<std::string> log;
    // There is no fixture in this test, so it sets the log by hand and must reset it at the end.
    g_log = &log;
    engine.RegisterScene(0, "Boot", [](Scene& s) { s.Create("BootThing").Add<Probe>("boot"); });
    engine.RegisterScene(1, "Game", [](Scene& s) { s.Create("GameThing").Add<Probe>("game"); });
    engine.LoadSceneNow(0);
    GameObject& keeper = engine.CreateObject("Keeper");
    keeper.Add<Probe>("keep");
    // Moves the object to the persistent scene; left in Boot, it would be destroyed with it.
    DontDestroyOnLoad(keeper);
    log.clear();
    auto op = engine.LoadSceneAsync(1);
    op->allowSceneActivation = false;
    engine.Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(engine.ActiveScene().name(), "Boot");
    // The scene is built by now, but its objects get no create hook until it is activated.
    EXPECT_EQ(std::count(log.begin(), log.end(), "game.create"), 0);
    op->allowSceneActivation = true;
    engine.Frame();
    // The last tenth of the progress stands for the activation.
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_EQ(engine.ActiveScene().name(), "Game");
    EXPECT_NE(std::find(log.begin(), log.end(), "boot.destroy"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "game.create"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "keep.destroy"), log.end());
    EXPECT_NE(engine.PersistentScene().Find("Keeper"), nullptr);
    // Reset before the locals go: log is destroyed ahead of the engine, whose teardown may still
    // call probe hooks.
    g_log = nullptr;
}

// Among many behaviours that want no hooks, a frame hook that switches others on and off is
// followed at once: one switched on later in the order runs this frame, one switched off does not,
// one earlier waits for the next frame.
TEST_F(LifecycleTest, HooksFollowSwitchesMadeDuringTheScan) {
    // Overrides no hook, so these objects only fill the gaps between the probes.
    struct Quiet : Behaviour {};
    constexpr int kProbes[] = {0, 3, 5, 12, 16};
    std::vector<Probe*> p(24, nullptr);
    for (int i = 0; i < 24; ++i) {
        GameObject& o = engine.CreateObject("O" + std::to_string(i));
        if (std::find(std::begin(kProbes), std::end(kProbes), i) != std::end(kProbes))
            p[size_t(i)] = &o.Add<Probe>("p" + std::to_string(i));
        else
            o.Add<Quiet>();
    }
    // Uses up the first-frame hooks, which would otherwise mix with the frame entries compared
    // below.
    engine.Frame();
    for (int i : {0, 5, 16}) p[size_t(i)]->SetEnabled(false);
    // Probe 3 is the first one still enabled, so its hook makes the switches with 5, 12 and 16
    // ahead of the scan and 0 behind it.
    p[3]->onFrame = [&](Probe&) {
        if (Time::frameCount() != 2) return;
        for (int i : {0, 5, 16}) p[size_t(i)]->SetEnabled(true);
        p[12]->SetEnabled(false);
    };
    // Drops the entries of the first frame and of the three disables.
    Take();
    engine.Frame();
    std::vector<std::string> seen;
    for (const std::string& s : Take())
        if (!s.ends_with(".step") && !s.ends_with(".late")) seen.push_back(s);
    // Enable and disable run at once, inside p3's hook, for 0 as well; what 0 misses is only this
    // frame's OnFrame.
    EXPECT_EQ(seen, (V{"p3.frame", "p0.enable", "p5.enable", "p16.enable", "p12.disable", "p5.frame", "p16.frame"}));
}
