#pragma once
// Local notifications. Two channels are registered at every start; on desktop the registry is
// <data-dir>/notification_channels.json and scheduled notifications go to notifications.jsonl.
#include <string>

#include "game/common/Common.h"

namespace game {

struct NotificationChannel {
    std::string Id, Name, Description;
    int Importance = 3;  // Android's numbers: 3 default, 4 high
    bool CanBypassDnd = false;
    std::vector<int> VibrationPattern;
    int LockScreenVisibility = 0;
};

class PushNotifications : public Behaviour {
public:
    static PushNotifications* Instance;
    static NotificationChannel notifyDefaultChannel;
    static NotificationChannel notifyImportantChannel;

    void OnCreate() override { Instance = this; }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }
    void OnFirstFrame() override;

    static void SendDefaultNotify(const std::string& _title, const std::string& _text, const DateTime& _time);
    static void SendImportantNotify(const std::string& _title, const std::string& _text, const DateTime& _time);

protected:
    static void SendNotify(const NotificationChannel& _channel, const std::string& _title, const std::string& _text,
                           const DateTime& _time);
};

}  // namespace game
