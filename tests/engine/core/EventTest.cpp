/*
 * Checks when and in what order callbacks run: Event and EventList on a raise, Observable on a
 * change of value, Watch once a frame. The lambdas write to locals captured by reference, and the
 * expected log is compared afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace engine;

TEST(EventTest, RaisesInOrderAndSurvivesChangesDuringTheRaise) {
    Event<int> e;
    std::vector<std::string> log;
    // Declared ahead of the first lambda, which captures it by reference, and filled before any
    // raise.
    Connection second;
    e.Subscribe([&](int v) {
        log.push_back("a" + std::to_string(v));
        second.Disconnect();  // removes a later subscriber during the raise
    });
    second = e.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    Connection self;
    self = e.Subscribe([&](int v) {
        log.push_back("c" + std::to_string(v));
        self.Disconnect();  // removes itself
        // Added during the first raise, so it is not called until the second.
        e.Subscribe([&](int) { log.push_back("late"); });
    });
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1"}));
    log.clear();
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "late"}));
}

TEST(EventTest, BagDisconnectsAndEventListKeepsPersistentListeners) {
    Event<> e;
    int n = 0;
    {
        // The bag's destructor ends the subscription, so the raise after this block leaves n at 1.
        SubscriptionBag bag;
        bag.Add(e.Subscribe([&] { ++n; }));
        e.Raise();
    }
    e.Raise();
    EXPECT_EQ(n, 1);

    EventList<> list;
    std::string log;
    list.AddPersistentListener([&] { log += "p"; });
    list.AddListener([&] { log += "r"; });
    list.Invoke();
    list.RemoveAllListeners();
    list.Invoke();
    // The first Invoke adds "pr", the second only "p".
    EXPECT_EQ(log, "prp");
}

TEST(ObservableTest, NotifiesOnlyOnChangeAndGivesTheCurrentValue) {
    Observable<float> value(0.5f);
    std::vector<float> seen;
    // Subscribing calls back at once with 0.5. Setting 0.5 again, or 0.25 a second time, adds
    // nothing.
    auto c = value.Subscribe([&](const float& v) { seen.push_back(v); });
    value.SetValue(0.5f);
    value.SetValue(0.25f);
    value.SetValue(0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.25f}));

    // The value is 0.25 by now, so the first call to the new subscriber carries false.
    auto half = value.Derive<bool>([](const float& v) { return v >= 0.5f; });
    std::vector<bool> flags;
    auto c2 = half.Subscribe([&](const bool& b) { flags.push_back(b); });
    value.SetValue(0.3f);   // still below: derived value unchanged, no call
    value.SetValue(0.75f);  // crosses
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(half.Value());
}

TEST(WatchTest, ReportsChangesOncePerFrame) {
    Engine engine;
    struct Host : Behaviour {};
    auto& host = engine.CreateObject("H").Add<Host>();
    int source = 1;
    std::vector<int> seen;
    Watch<int>(host, [&] { return source; }, [&](const int& v) { seen.push_back(v); });
    engine.Frame();
    source = 2;
    source = 3;
    engine.Frame();
    engine.Frame();
    // The 2 was overwritten before a frame could read it, and the third frame found no change.
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}
