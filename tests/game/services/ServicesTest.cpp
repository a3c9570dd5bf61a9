/*
 * Checks two services by the files they leave in the test environment's directory rather than by
 * return values. Analytics calls and notifications are read back as one JSON object per line,
 * while the notification channels are parsed as a single JSON document. The channel test goes
 * through two starts before it sends a notification, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/services/PushNotifications.h"
#include "game/services/VantrelIntegration.h"
#include "tests/game/GameTestSupport.h"

using namespace game;

namespace {
// A file that can't be opened gives an empty vector, so the size check in the caller fails. A
// blank or malformed line makes the parser throw.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(VantrelIntegrationTest, EachCallIsOneLineWithEveryArgument) {
    gametest::GameEnv env;
    auto& v = env.engine->CreateObject("S").Add<VantrelIntegration>();
    EXPECT_EQ(VantrelIntegration::instance, &v);
    v.RaiseLevelStartEvent("0", true, "", "");
    v.RaiseLevelFinishedEvent("1", LevelFinishedResult::win, 5, "", "", "");
    v.RaiseUnlockEvent("rocket_2", ChangeCondition::milestone);
    auto lines = ReadLines(env.dir / "analytics.jsonl");
    // ASSERT rather than EXPECT, because the indexing below needs all three lines.
    ASSERT_EQ(lines.size(), 3u);
    // Comparing the whole object also catches extra or missing keys, and shows that empty strings
    // are written, not dropped.
    EXPECT_EQ(lines[0], (nlohmann::json{{"event", "level_start"}, {"level_id", "0"}, {"measureFPS", true}, {"skin", ""}, {"gameType", ""}}));
    EXPECT_EQ(lines[1]["result"], "win");
    EXPECT_EQ(lines[1]["playTime"], 5);
    EXPECT_EQ(lines[1]["level_id"], "1");
    EXPECT_EQ(lines[2]["content_id"], "rocket_2");
    EXPECT_EQ(lines[2]["unlockCondition"], "milestone");
}

TEST(PushNotificationsTest, ChannelsAreWrittenAtEveryStart) {
    gametest::GameEnv env;
    const std::filesystem::path file = env.dir / "notification_channels.json";
    for (int start = 0; start < 2; ++start) {
        // Whatever an earlier start left is gone: only this start can write what is read below.
        std::filesystem::remove(file);
        GameObject& go = env.engine->CreateObject("N");
        go.Add<PushNotifications>();
        env.engine->Frame();
        ASSERT_TRUE(std::filesystem::exists(file)) << "start " << start;
        std::ifstream in(file);
        auto j = nlohmann::json::parse(in);
        ASSERT_EQ(j["channels"].size(), 2u);
        EXPECT_EQ(j["channels"][0]["id"], "game_default_channel_id");
        EXPECT_EQ(j["channels"][0]["name"], "Default Channel");
        EXPECT_EQ(j["channels"][0]["description"], "Generic notifications");
        EXPECT_EQ(j["channels"][0]["importance"], 3);
        EXPECT_EQ(j["channels"][1]["id"], "game_important_channel_id");
        EXPECT_EQ(j["channels"][1]["name"], "Important Channel");
        EXPECT_EQ(j["channels"][1]["description"], "Important messages");
        EXPECT_EQ(j["channels"][1]["importance"], 4);
        // Takes the component away, so the second pass starts from a newly added one.
        Destroy(go);
        env.engine->Frame();
    }
    PushNotifications::SendImportantNotify("Fuel up", "Your rocket is waiting", Time::Now() + 3600);
    auto lines = ReadLines(env.dir / "notifications.jsonl");
    // Exactly one line also means that neither start wrote a notification of its own.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["channel"], "game_important_channel_id");
    EXPECT_EQ(lines[0]["title"], "Fuel up");
}
