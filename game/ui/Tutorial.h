#pragma once
// The tutorial: a popup placed in the game scene that shows the prompt for the configured
// control scheme, fades it in, pauses the game while it is shown and ends at the player's
// first touch, resuming the game and closing.
#include <vector>

#include "engine/core/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "game/game_flow/Configs.h"
#include "game/ui/Popup.h"

namespace game {

class Tutorial : public Popup {
public:
    struct ControlPrompt {
        ControlType type = ControlType::Taps;
        Ref<CanvasGroup> panel;  // the prompt's picture and words, faded as one
    };

    float _animationDuration = 0.2f;
    std::vector<ControlPrompt> _controlPrompts;  // the tutorial template's builder sets them

    bool IsStarted() const { return _isStarted; }
    Event<> Started, Ended;

    void StartTutorial();
    void EndTutorial();

    void OnFrame() override;
    void OnDestroy() override;

protected:
    void OnAwake() override { DisableAllControlPrompts(); }
    void OnStart() override;

private:
    void OnClosed() { EndTutorial(); }
    void Pause();
    void Unpause();
    ControlPrompt* GetPromptByType(ControlType type);
    void ShowControlPrompt(ControlType type);
    void DisableAllControlPrompts();

    bool _isStarted = false;
    // Only a pause the tutorial made is undone: a game the player paused behind it stays paused.
    bool _pausedByUs = false;
    Tween _fade;
};

}  // namespace game
