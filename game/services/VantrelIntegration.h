#pragma once
// The publisher's analytics integration. The game only makes fire-and-forget calls; on desktop
// each call is appended to <data-dir>/analytics.jsonl, the queue a real uplink would drain.
#include <string>

#include "game/common/Common.h"

namespace game {

enum class LevelFinishedResult { win = 0, lose = 1, manual_restart = 2 };
enum class ChangeCondition { milestone = 0, buy = 1, ad_watch = 2 };

class VantrelIntegration : public Behaviour {
public:
    static VantrelIntegration* instance;

    void OnCreate() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    void RaiseLevelStartEvent(const std::string& level_id, bool measureFPS, const std::string& skin,
                              const std::string& gameType);
    void RaiseLevelFinishedEvent(const std::string& level_id, LevelFinishedResult result, int playTime,
                                 const std::string& reason, const std::string& enemy, const std::string& gameType);
    void RaiseUnlockEvent(const std::string& content_id, ChangeCondition unlockCondition);
};

const char* ToString(LevelFinishedResult r);
const char* ToString(ChangeCondition c);

}  // namespace game
