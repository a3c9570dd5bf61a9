#pragma once
// The progress the fuel minigame's hits gather since its activation, shown on a bar; reaching
// the level's hits to win wins the level.
#include "game/common/Common.h"
#include "game/ui/ProgressVisualizers.h"

namespace game {

class FuelMinigameProgress : public Behaviour {
public:
    // The last created counter: the zone commands reach it here.
    static FuelMinigameProgress* Instance() { return _instance; }

    Ref<ProgressVisualizerBase> _visualizer;  // the progress bar, set by the game scene's builder

    float Progress() const { return _progress; }

    // Back to 0, the bar emptied and shown.
    void Init();
    // Hides the bar (animated).
    void Disable();
    void UpdateProgress(float value);

    void OnCreate() override { _instance = this; }
    void OnDestroy() override {
        if (_instance == this) _instance = nullptr;
    }

private:
    static FuelMinigameProgress* _instance;
    float _progress = 0.f;
};

}  // namespace game
