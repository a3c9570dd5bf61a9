#include "app/StartLevel.h"

#include "engine/core/Random.h"
#include "engine/store/Prefs.h"
#include "game/game_flow/Configs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/Progress.h"

namespace app {

using game::GlobalParameters;

void WriteStartLevel(int levelNumber, uint64_t seed) {
    const game::LevelsConfig* levels = game::ConfigHandler::Levels();
    const int tutorials = static_cast<int>(levels->tutorial.size());
    const int mains = static_cast<int>(levels->main.size());
    GlobalParameters::SetDoubleLevelNumber(levelNumber);
    // The controller counts the tutorial levels first, then the main ones; every win moves the
    // tutorial counter on until it is past the last tutorial level, and marks the tutorial done.
    if (levelNumber <= tutorials) {
        GlobalParameters::SetLevelNumberTutorial(levelNumber - 1);
        GlobalParameters::SetLevelNumber(0);
    } else {
        GlobalParameters::SetLevelNumberTutorial(tutorials);
        // The main levels won before this one. The first main level is the first of the list;
        // each win moves to the next, round to the first again after the last, or (in random
        // order) to a drawn one other than the level just won, as the controller's next level.
        const int won = levelNumber - tutorials - 1;
        int index = 0;
        if (mains > 1 && !levels->randomLevel) {
            index = won % mains;
        } else if (mains > 1) {
            engine::RandomGenerator draws(seed ^ 0x3c6ef372fe94f82bull);
            for (int i = 0; i < won; ++i) {
                int next;
                do next = draws.Range(0, mains);
                while (next == index);
                index = next;
            }
        }
        GlobalParameters::SetLevelNumber(index);
    }
    if (levelNumber > 1)
        game::GameLogic::SetIsTutorialCompleted(true);
    else
        engine::Prefs::DeleteKey("TUTORIAL_COMPLETED");
    // A level reached by a win starts with no attempts at it (the key follows the level counter).
    GlobalParameters::SetAttemptCount(0);
}

}  // namespace app
