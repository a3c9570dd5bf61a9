/*
 * Builds one flat JSON object per game event and appends it to a log through a single local
 * helper. The "event" key tells the kinds apart, and enum arguments are stored as names rather
 * than numbers. The calls read no member state and drop the append's result, so a run without a
 * data directory records nothing.
 */
#include "game/services/VantrelIntegration.h"

#include "game/services/JsonLines.h"

namespace game {

VantrelIntegration* VantrelIntegration::instance = nullptr;

// These strings end up in the stored events, so renaming one changes the data.
const char* ToString(LevelFinishedResult r) {
    switch (r) {
        case LevelFinishedResult::win: return "win";
        case LevelFinishedResult::lose: return "lose";
        case LevelFinishedResult::manual_restart: return "manual_restart";
    }
    // Reached only by a value outside the enumerators, such as one cast from 3.
    return "?";
}

const char* ToString(ChangeCondition c) {
    switch (c) {
        case ChangeCondition::milestone: return "milestone";
        case ChangeCondition::buy: return "buy";
        case ChangeCondition::ad_watch: return "ad_watch";
    }
    return "?";
}

namespace {
void Send(const nlohmann::json& j) { AppendJsonLine(DataFile("analytics.jsonl"), j); }
}  // namespace

void VantrelIntegration::RaiseLevelStartEvent(const std::string& level_id, bool measureFPS, const std::string& skin,
                                              const std::string& gameType) {
    Send({{"event", "level_start"}, {"level_id", level_id}, {"measureFPS", measureFPS}, {"skin", skin},
          {"gameType", gameType}});
}

void VantrelIntegration::RaiseLevelFinishedEvent(const std::string& level_id, LevelFinishedResult result, int playTime,
                                                 const std::string& reason, const std::string& enemy,
                                                 const std::string& gameType) {
    Send({{"event", "level_finished"}, {"level_id", level_id}, {"result", ToString(result)}, {"playTime", playTime},
          {"reason", reason}, {"enemy", enemy}, {"gameType", gameType}});
}

// The event is called skin_unlock whatever content_id holds; ChangeCondition::buy is stored as
// "buy".
void VantrelIntegration::RaiseUnlockEvent(const std::string& content_id, ChangeCondition unlockCondition) {
    Send({{"event", "skin_unlock"}, {"content_id", content_id}, {"unlockCondition", ToString(unlockCondition)}});
}

}  // namespace game
