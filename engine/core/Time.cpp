/*
 * Answers the static queries of Time and Application from the current engine's clock and options.
 * The clock's inFixedStep flag decides whether time and deltaTime give the fixed step's values or
 * the frame's. Dates are held as seconds with the local offset already added.
 */
#include "engine/core/Time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/Engine.h"

namespace engine {

namespace {
const Engine::Clock& C() { return Engine::Current().clock(); }
}

std::string DateTime::ToIso() const {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);  // `seconds` already is local wall time
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

double DateTime::LocalWallClock() {
    using namespace std::chrono;
    double utc = duration<double>(system_clock::now().time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    localtime_r(&t, &local);
    // With the offset added, the UTC conversion in ToIso prints local time: at UTC+2 tm_gmtoff is
    // 7200, so 10:00 UTC reads 12:00.
    return utc + static_cast<double>(local.tm_gmtoff);
}

float Time::deltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
// Past 16384 seconds a float moves in steps of about 2 ms, so long-running comparisons need the
// double form.
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
    // Zero, negative and NaN steps are ignored and the old step stays.
    if (s > 0.f) Engine::Current().clockMutable().fixedDeltaTime = s;
}
float Time::realtimeSinceStartup() { return static_cast<float>(C().realTime); }
double Time::realtimeSinceStartupAsDouble() { return C().realTime; }
int64_t Time::frameCount() { return C().frameCount; }
// Advances with the engine's real time from dateStart, without reading the system clock here.
DateTime Time::Now() { return {C().dateStart + C().realTime}; }

int Application::targetFrameRate() { return C().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Engine::Current().clockMutable().targetFrameRate = fps; }
const char* Application::version() { return LIFTLOAD_VERSION; }
bool Application::isHeadless() { return Engine::Current().options().headless; }
void Application::Quit() { Engine::Current().RequestQuit(); }
const std::string& Application::persistentDataPath() { return Engine::Current().options().dataDir; }

}  // namespace engine
