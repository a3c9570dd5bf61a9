#include "engine/platform/FramePacer.h"

#include <SDL.h>

#include <cmath>

namespace engine {

namespace {
// SDL_Delay may oversleep by a scheduler tick; sleep short of the deadline and spin the rest.
constexpr double kSpinMargin = 0.002;
}  // namespace

FramePacer::FramePacer()
    : FramePacer(
          [] {
              static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
              return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
          },
          [](double seconds) {
              if (seconds > 0.0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
          }) {}

FramePacer::FramePacer(Clock clock, Sleep sleep) : _clock(std::move(clock)), _sleep(std::move(sleep)) {}

void FramePacer::SetTargetFrameRate(int framesPerSecond) {
    _fps = framesPerSecond;
    _deadline = -1.0;
}

double FramePacer::WaitForNextFrame() {
    double now = _clock();
    if (_fps <= 0) return now;
    const double period = 1.0 / _fps;
    if (_deadline < 0.0) {
        _deadline = now + period;
        return now;
    }
    double remaining = _deadline - now;
    if (remaining > kSpinMargin) {
        _sleep(remaining - kSpinMargin);
        now = _clock();
    }
    while (now < _deadline) now = _clock();
    // Late by more than a whole period (a hitch, a breakpoint): start counting afresh.
    _deadline = (now - _deadline > period) ? now + period : _deadline + period;
    return now;
}

}  // namespace engine
