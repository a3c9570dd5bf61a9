/*
 * Rebuilds the divider lines by cloning a template at equal steps from the left board.
 */
#include "game/minigame/FillingBarZones.h"

namespace game {

float FillingBarZones::SetLines(int count) {
    for (Ref<RectTransform>& line : inGame)
        if (line) Destroy(line->gameObject());
    inGame.clear();
    // Three lines make four zones, so the step is 0.25.
    const float step = 1.f / static_cast<float>(count + 1);
    if (!LeftBoard || !RightBoard || !_lineTemplate) return step;
    const Vector3 left = LeftBoard->transform().localPosition();
    const float distance = glm::length(RightBoard->transform().localPosition() - left);
    for (int i = 1; i <= count; ++i) {
        GameObject* copy = Instantiate(_lineTemplate->gameObject(), &transform());
        if (!copy) continue;
        // Lines advance along x only: from -100 over a distance of 200, three lines stand at -50,
        // 0 and 50.
        copy->transform().SetLocalPosition({left.x + step * distance * static_cast<float>(i), left.y, 0.f});
        inGame.push_back(copy->Get<RectTransform>());
        copy->SetActive(true);
    }
    return step;
}

}  // namespace game
