#pragma once
// Device services for game code, over whatever platform the program runs on: vibration,
// opening links. Without a platform (tests) they only log what they would do.
#include <string_view>

namespace engine {

class Platform;

class Device {
public:
    static void Use(Platform* platform);
    static void Vibrate(int milliseconds);
    // http:// and https:// only; anything else is refused with a warning.
    static bool OpenURL(std::string_view url);
};

}  // namespace engine
