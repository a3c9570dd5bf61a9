#pragma once
// The game controller: runs the level loop of the game scene.
#include <vector>

#include "game/camera/GameView.h"
#include "game/common/ExtendedMono.h"
#include "game/common/GameEventsHolder.h"
#include "game/common/LevelState.h"
#include "game/game_flow/GameState.h"
#include "game/game_flow/Progress.h"

namespace game {

class IGenerator {
public:
    virtual ~IGenerator() = default;
    virtual void Clear() = 0;
};

class GameLogic : public ExtendedMono, public ILevelController {
public:
    static GameLogic* Instance;
    // Generators that clear themselves at every restart; they add themselves when created and
    // remove themselves when destroyed, so a reload of the scene leaves no stale entries.
    static std::vector<IGenerator*>& Generators();

    Ref<GameStateHandler> _states;  // set by the game scene's builder
    Ref<GameEventsHolder> _events;  // set by the game scene's builder
    Ref<GameView> _view;            // set by the game scene's builder; may be absent

    GameStateHandler& States() const { return *_states; }
    GameEventsHolder& Events() const { return *_events; }
    DateTime StartTime() const { return _startTime; }
    const RewardInGame& Reward() const { return _reward; }

    static bool IsTutorialCompleted();
    static void SetIsTutorialCompleted(bool);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
        LevelState::ClearController(this);
    }
    GameEventsHolder* LevelEvents() const override { return _events ? _events.Get() : nullptr; }

    void Restart();
    void ClearLevel();
    void SetPause();
    void SetPauseSettings();
    void LevelWin() override;
    void LevelFail() { LevelFail(FailCause::Unknown); }
    void LevelFail(FailCause cause) override;
    // Why the last verdict was a loss; Unknown after a win, before any verdict and once the next
    // attempt starts.
    FailCause LastFailCause() const { return _failCause; }
    void NextLevel();

private:
    void PrepareGame();
    void StartGame();
    void OnLevelStarted();
    int GetRandomNumber();
    void LevelFailPopup();
    void OnLevelWin();
    void OpenWinPopup();
    int PlayTime() const;
    void ReportFinished(bool won);

    DateTime _startTime;
    RewardInGame _reward;
    FailCause _failCause = FailCause::Unknown;
};

}  // namespace game
