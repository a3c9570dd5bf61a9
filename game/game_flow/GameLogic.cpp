#include "game/game_flow/GameLogic.h"

#include <algorithm>

#include "engine/store/Prefs.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/Generators.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "game/services/DevTools.h"
#include "game/services/VantrelIntegration.h"
#include "game/skins/LockedHandlers.h"
#include "game/skins/UnlockManager.h"
#include "game/sound/SoundPlayer.h"
#include "game/ui/GamePopups.h"

namespace game {

GameLogic* GameLogic::Instance = nullptr;

std::vector<IGenerator*>& GameLogic::Generators() {
    static PerEngine<std::vector<IGenerator*>> list;
    return list.Get();
}

bool GameLogic::IsTutorialCompleted() { return Prefs::HasKey("TUTORIAL_COMPLETED"); }
void GameLogic::SetIsTutorialCompleted(bool) { Prefs::SetInt("TUTORIAL_COMPLETED", 1); }

void GameLogic::OnCreate() {
    Instance = this;
    LevelState::SetController(this);
    Application::SetTargetFrameRate(ConfigHandler::Main()->targetFrameRate);
}

}  // namespace game

// ---------------------------------------------------------------- the level loop

namespace game {

void GameLogic::OnFirstFrame() {
    if (ConfigHandler::Levels()->main.empty()) DialogException::ShowError("Levels not found");
    ValidateLevels();  // a level naming a missing template is an error naming its asset
    Restart();
}

void GameLogic::Restart() {
    // A level still running is ended first, as a verdict would end it (without one), so every
    // subscriber of Ended cleans up; and the verdict waits of the old attempt are cancelled,
    // so no stale popup opens into the new one.
    if (Events().IsStarted) Events().OnEndLevel();
    StopAllRoutines();
    ClearLevel();
    PrepareGame();
    StartGame();
}

void GameLogic::ClearLevel() {
    auto generators = Generators();  // a generator may leave the list while clearing
    for (IGenerator* g : generators) g->Clear();
}

void GameLogic::PrepareGame() {
    Events().OnPreparing();
    if (LevelLogic::Instance) LevelLogic::Instance->OnGamePreparing();
    _startTime = Time::Now();
    if (LevelInfo* info = LevelLogic::Info(); info && _view) _view->SetVisual(info->view, info->Path());
}

void GameLogic::StartGame() {
    Events().IsPaused = false;
    GlobalParameters::SetAttemptCount(GlobalParameters::AttemptCount() + 1);
    _startTime = Time::Now();
    _failCause = FailCause::Unknown;
    _reward = RewardInGame{};
    if (LevelInfo* info = LevelLogic::Info()) {  // the level's own reward, from its description
        _reward.coinsCount = info->rewardCoins;
        _reward.keyCount = info->rewardKeys;
    }
    if (!GameScreen::Instance) {
        OnLevelStarted();  // no screen at all: the flow goes on as if the popup had closed
        return;
    }
    GameScreen::Instance->OpenPopup<Popup>("StartGamePopup", [](Popup*) {}, [this] { OnLevelStarted(); }, false, false, false);
}

void GameLogic::OnLevelStarted() {
    States().SetFirstState();
    Events().OnStartLevel();
    if (VantrelIntegration::instance)
        VantrelIntegration::instance->RaiseLevelStartEvent(FormatCounter(Stats::WinCount()), true, "", "");
}

int GameLogic::PlayTime() const {
    // The seconds component of the time played (whole minutes dropped), as the publisher's
    // reports have always carried it.
    double span = Time::Now() - _startTime;
    if (span < 0) span = 0;
    return static_cast<int>(span) % 60;
}

void GameLogic::ReportFinished(bool won) {
    if (VantrelIntegration::instance)
        VantrelIntegration::instance->RaiseLevelFinishedEvent(
            FormatCounter(Stats::WinCount()), won ? LevelFinishedResult::win : LevelFinishedResult::lose, PlayTime(), "", "", "");
}

void GameLogic::LevelWin() {
    if (!Events().IsStarted) return;
    Events().OnVictory();
    Stats::SetWinCount(Stats::WinCount() + 1);
    // A step towards the next launch-site theme; the site wears the theme then on show (out of
    // sight: it has dropped away under the climb), so the next level starts on it.
    StoreBaseHandler::CheckProgress([] { VisualHandler::ShowThemeInProgress(); });
    InvokeAtTime(3.f, [this] { OnLevelWin(); });
    Events().OnEndLevel();
    ReportFinished(true);
}

void GameLogic::LevelFail(FailCause cause) {
    if (!Events().IsStarted) return;
    if (DevTools::GodMode()) return;  // a tester flies the level to its end
    _failCause = cause;  // before Defeat: its subscribers may ask why
    Events().OnDefeat();
    InvokeAtTime(3.f, [this] { LevelFailPopup(); });
    Events().OnEndLevel();
    ReportFinished(false);
}

void GameLogic::OnLevelWin() {
    // Every won level counts towards the next skin. With none left to unlock (or no unlock
    // progression in the scene) the win popup opens directly, without the "Win" sound.
    UnlockManager* unlocks = UnlockManager::Instance;
    const UnlockSkinData* next = unlocks ? unlocks->GetNextLocked() : nullptr;
    if (!next) {
        OpenWinPopup();
        return;
    }
    Ref<GameLogic> self(this);
    unlocks->OpenAndInitUnlockPopup(next, [self] {
        if (self) self->OpenWinPopup();
    });
    SoundPlayer::PlaySoundFx("Win");
}

void GameLogic::OpenWinPopup() {
    auto onOpened = [this](WinPopup* p) {
        Stats::SetPlaysCount(Stats::PlaysCount() + 1);
        p->Initialize(_reward);
    };
    auto onClose = [this] {
        GlobalParameters::SetDoubleLevelNumber(GlobalParameters::DoubleLevelNumber() + 1);
        _reward.Complete();
        NextLevel();
    };
    if (!GameScreen::Instance) {
        onClose();
        return;
    }
    GameScreen::Instance->OpenPopup<WinPopup>("WinPopup", onOpened, onClose, false, false, false);
}

void GameLogic::LevelFailPopup() {
    SoundPlayer::PlaySoundFx("Lose");
    if (!GameScreen::Instance) {
        Restart();
        return;
    }
    GameScreen::Instance->OpenPopup<Popup>("LosePopup", [](Popup*) {}, [this] { Restart(); }, false, false, false);
}

int GameLogic::GetRandomNumber() {
    int count = static_cast<int>(ConfigHandler::Levels()->main.size());
    if (count < 2) return 0;  // no other level to draw
    int current = GlobalParameters::LevelNumber();
    int n;
    do n = Random::Range(0, count);
    while (n == current);
    return n;
}

void GameLogic::NextLevel() {
    LevelsConfig* levels = ConfigHandler::Levels();
    if (GlobalParameters::LevelNumberTutorial() < static_cast<int>(levels->tutorial.size())) {
        GlobalParameters::SetLevelNumberTutorial(GlobalParameters::LevelNumberTutorial() + 1);
    } else if (levels->randomLevel) {
        GlobalParameters::SetLevelNumber(GetRandomNumber());
    } else {
        int next = GlobalParameters::LevelNumber() + 1;
        if (next >= static_cast<int>(levels->main.size())) next = 0;
        GlobalParameters::SetLevelNumber(next);
    }
    if (!IsTutorialCompleted()) SetIsTutorialCompleted(true);
    GlobalParameters::SetAttemptCount(0);
    Restart();
}

void GameLogic::SetPause() {
    Events().IsPaused = !Events().IsPaused;
    if (Events().IsPaused && GameScreen::Instance) GameScreen::Instance->OpenPopup<Popup>("PausePopup", false, nullptr);
}

void GameLogic::SetPauseSettings() {
    Events().IsPaused = !Events().IsPaused;
    if (Events().IsPaused && GameScreen::Instance)
        GameScreen::Instance->OpenPopup<Popup>("SettingsPopup", [](Popup*) {}, [this] { SetPauseSettings(); }, false, false, false);
}

}  // namespace game
