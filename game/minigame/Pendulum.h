#pragma once
// The fuel minigame's swinging arrow: a repeating timer whose length is one swing, advanced
// every frame at the speed the configured curve gives for the point of the swing, shown
// through a progress visualizer that flips its direction at each end.
#include <memory>

#include "game/common/CallbackTimer.h"
#include "game/ui/ProgressVisualizers.h"

namespace game {

class Pendulum : public Behaviour {
public:
    Ref<ProgressVisualizerBase> _visualizer;  // optional: the arrow on its half dial

    bool IsActive() const { return _isActive; }
    const CallbackTimer* Timer() const { return _timer.get(); }

    void Activate();
    void Deactivate();
    void Pause();
    void Unpause();
    // One step of the arrow by this frame's time.
    void OnUpdate();

    void OnCreate() override;
    // The arrow moves only while the level is being played.
    void OnFrame() override;

private:
    void OnTimerFinished();

    bool _isActive = false;
    std::unique_ptr<CallbackTimer> _timer;
};

}  // namespace game
