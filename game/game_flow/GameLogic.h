#pragma once
// The game controller: runs the level loop of the game scene.
#include <vector>

#include "game/game_flow/ExtendedMono.h"
#include "game/game_flow/GameEventsHolder.h"
#include "game/game_flow/GameState.h"

namespace game {

class IGenerator {
public:
    virtual ~IGenerator() = default;
    virtual void Clear() = 0;
};

class GameLogic : public ExtendedMono {
public:
    static GameLogic* Instance;
    // Generators that clear themselves at every restart; they add themselves when created and
    // remove themselves when destroyed, so a reload of the scene leaves no stale entries.
    static std::vector<IGenerator*>& Generators();

    Ref<GameStateHandler> _states;  // set in the editor
    Ref<GameEventsHolder> _events;  // set in the editor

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
    }

    void Restart();
    void ClearLevel();
    void SetPause();
    void SetPauseSettings();
    void LevelWin();
    void LevelFail();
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
};

}  // namespace game
