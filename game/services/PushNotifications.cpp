/*
 * Fills two static channels on the first frame and writes them out as a registry; each send then
 * adds one record that refers to its channel by id. The senders need no instance, but they read
 * those channels, so the first frame must have run before a send or the record carries an empty
 * id. The fire time is only stored here, not waited for.
 */
#include "game/services/PushNotifications.h"

#include "game/services/JsonLines.h"

namespace game {

PushNotifications* PushNotifications::Instance = nullptr;
NotificationChannel PushNotifications::notifyDefaultChannel;
NotificationChannel PushNotifications::notifyImportantChannel;

namespace {
nlohmann::json ToJson(const NotificationChannel& c) {
    return {{"id", c.Id},
            {"name", c.Name},
            {"description", c.Description},
            {"importance", c.Importance},
            {"canBypassDnd", c.CanBypassDnd},
            {"vibrationPattern", c.VibrationPattern},
            {"lockScreenVisibility", c.LockScreenVisibility}};
}
}  // namespace

void PushNotifications::OnFirstFrame() {
    // Values follow the struct's declaration order, so reordering its fields means reordering them
    // here.
    notifyDefaultChannel = {"game_default_channel_id", "Default Channel", "Generic notifications", 3, false, {}, 0};
    notifyImportantChannel = {"game_important_channel_id", "Important Channel", "Important messages", 4, false, {}, 0};
    // Registering is idempotent: every start writes the same two channels, in this order.
    nlohmann::json channels = nlohmann::json::array({ToJson(notifyDefaultChannel), ToJson(notifyImportantChannel)});
    // The whole file is replaced, so a channel dropped from the array also leaves the registry.
    WriteJsonFile(DataFile("notification_channels.json"), {{"channels", channels}});
}

void PushNotifications::SendDefaultNotify(const std::string& t, const std::string& x, const DateTime& when) {
    SendNotify(notifyDefaultChannel, t, x, when);
}
void PushNotifications::SendImportantNotify(const std::string& t, const std::string& x, const DateTime& when) {
    SendNotify(notifyImportantChannel, t, x, when);
}

void PushNotifications::SendNotify(const NotificationChannel& ch, const std::string& title, const std::string& text,
                                   const DateTime& when) {
    // The result is dropped, so callers are not told when a record could not be written.
    AppendJsonLine(DataFile("notifications.jsonl"),
                   {{"channel", ch.Id}, {"title", title}, {"text", text}, {"fireTime", when.ToIso()}});
}

}  // namespace game
