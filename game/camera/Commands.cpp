#include "game/camera/Commands.h"

#include "game/common/LevelState.h"
#include "game/game_flow/GameLogic.h"
#include "game/ui/GamePopups.h"

namespace game {

namespace {
PerEngine<Ref<Popup>> blocker;
}

void PauseResumeCommand::SetBlocker(Popup* popup) { blocker.Get() = popup; }

void PauseResumeCommand::Execute() {
    GameLogic* logic = GameLogic::Instance;
    if (!logic || !logic->_events) return;
    if (const Ref<Popup>& b = blocker.Get(); b && !b->IsClosed() && !b->isDestroying()) return;
    BaseScreen* screen = GameScreen::Instance;
    if (Popup* top = screen ? screen->TopPopup() : nullptr) {
        // Resume only from the pause popup; any other popup on top keeps the key to itself.
        auto* pause = dynamic_cast<PausePopup*>(top);
        if (pause && !pause->IsClosed()) pause->Resume();
        return;
    }
    if (LevelState::IsPlaying()) logic->SetPause();
}

}  // namespace game
