/*
 * Applies one configured zone to its two arc images, so both ends show the same share and colour.
 */
#include "game/minigame/RangeElement.h"

namespace game {

void RangeElement::Init(const RangeElementParameters& zone) {
    parameters = zone;
    for (Image* image : {_leftImage.Get(), _rightImage.Get()}) {
        if (!image) continue;
        image->fillAmount = parameters.rangeValue;
        image->color = parameters.rangeColor;
    }
}

}  // namespace game
