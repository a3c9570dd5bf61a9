#pragma once
// Game and real clocks of the running engine. Headless runs use a virtual clock: each frame is
// exactly 1 / targetFrameRate of game and real time, and the local date starts at a fixed
// moment, so runs repeat exactly.
#include <cstdint>
#include <string>

namespace engine {

// A local date and time, in seconds since the Unix epoch (local wall clock, no zone).
struct DateTime {
    double seconds = 0;
    double operator-(const DateTime& o) const { return seconds - o.seconds; }
    DateTime operator+(double s) const { return {seconds + s}; }
    bool operator<(const DateTime& o) const { return seconds < o.seconds; }
    std::string ToIso() const;  // "2026-01-01T12:00:00"
    // The machine's local wall clock now, as seconds since the epoch.
    static double LocalWallClock();
};

class Time {
public:
    // Inside a physics step these are the step's values, elsewhere the frame's.
    static float deltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static int64_t frameCount();
    // Local date and time now (virtual in headless runs).
    static DateTime Now();
};

class Application {
public:
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static const char* version();
    static bool isHeadless();
    static void Quit();
    static const std::string& persistentDataPath();
};

}  // namespace engine
