#pragma once
// FramePacer: holds the frame rate at a target even when vsync runs faster (a 120 Hz panel, or
// a driver that ignores the swap interval), so play feels as it was tuned.
#include <functional>

namespace engine {

class FramePacer {
public:
    using Clock = std::function<double()>;         // seconds, monotonic
    using Sleep = std::function<void(double)>;     // sleep about this many seconds

    // Paced against SDL's performance counter and SDL_Delay.
    FramePacer();
    // Paced against the given clock and sleep (tests drive these by hand).
    FramePacer(Clock clock, Sleep sleep);

    // Frames per second to hold; 0 or less removes the cap.
    void SetTargetFrameRate(int framesPerSecond);
    int TargetFrameRate() const { return _fps; }

    // Call once a frame, after presenting. Returns when at least one frame period has passed
    // since the previous frame's deadline; returns the clock's time then. Deadlines advance by
    // whole periods so the average rate is exact; a frame that ran more than a period late does
    // not cause a burst of short frames afterwards.
    double WaitForNextFrame();

private:
    Clock _clock;
    Sleep _sleep;
    int _fps = 60;
    double _deadline = -1.0;  // when the next frame may start; negative before the first frame
};

}  // namespace engine
