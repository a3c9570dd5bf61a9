#include "game/ui/Tutorial.h"

#include "engine/core/Input.h"
#include "engine/ui/UiTween.h"
#include "game/common/LevelState.h"

namespace game {

void Tutorial::OnStart() {
    StartTutorial();
    Ref<Tutorial> self(this);
    onClose.AddListener([self] {
        if (self) self->OnClosed();
    });
}

void Tutorial::StartTutorial() {
    if (_isStarted) return;
    ShowControlPrompt(ConfigHandler::Main() ? ConfigHandler::Main()->control.type : ControlType::Taps);
    _isStarted = true;
    Started.Raise();
}

void Tutorial::EndTutorial() {
    if (!_isStarted) return;
    // Cleared before closing: the close runs the popup's close listeners, ours among them,
    // and that second call must find the tutorial already ended.
    _isStarted = false;
    _fade.Kill();
    Unpause();
    Close();
    Ended.Raise();
}

void Tutorial::OnFrame() {
    if (_isStarted && Input::GetMouseButtonDown(0)) EndTutorial();
}

void Tutorial::OnDestroy() {
    _fade.Kill();
    Popup::OnDestroy();
}

void Tutorial::Pause() {
    GameEventsHolder* events = LevelState::Events();
    if (!events || events->IsPaused) return;  // somebody else's pause is not ours to undo
    events->IsPaused = true;
    _pausedByUs = true;
}

void Tutorial::Unpause() {
    if (!_pausedByUs) return;
    _pausedByUs = false;
    if (GameEventsHolder* events = LevelState::Events()) events->IsPaused = false;
}

Tutorial::ControlPrompt* Tutorial::GetPromptByType(ControlType type) {
    for (ControlPrompt& p : _controlPrompts)
        if (p.type == type) return &p;
    return nullptr;
}

void Tutorial::ShowControlPrompt(ControlType type) {
    ControlPrompt* prompt = GetPromptByType(type);
    if (!prompt || !prompt->panel) return;  // nothing to show; the first touch still ends it
    CanvasGroup* panel = prompt->panel.Get();
    panel->alpha = 0.f;
    panel->gameObject().SetActive(true);
    Ref<Tutorial> self(this);
    _fade = UiTween::Alpha(panel, 1.f, _animationDuration).OnComplete([self] {
        if (self && self->_isStarted) self->Pause();
    });
}

void Tutorial::DisableAllControlPrompts() {
    for (ControlPrompt& p : _controlPrompts)
        if (p.panel) p.panel->gameObject().SetActive(false);
}

}  // namespace game
