/*
 * Looks up a zone by the type of its command and checks the configured values for play. Problems
 * gathers every fault it finds instead of stopping at the first, and changes no value.
 */
#include "game/minigame/FuelMinigameParameters.h"

#include <typeinfo>

namespace game {

const RangeElementParameters* FuelMinigameBarParameters::GetElement(const MinigameCommandBase& commandBase) const {
    // The exact runtime types must match, so a derived command does not count as its base; zones
    // without a command are skipped.
    for (const RangeElementParameters& e : barElements)
        if (e.command && typeid(*e.command) == typeid(commandBase)) return &e;
    return nullptr;
}

std::vector<std::string> FuelMinigameParameters::Problems() const {
    std::vector<std::string> out;
    // The negated comparison also reports NaN, which a plain less-than test would let through.
    if (!(restartTime >= 0.f)) out.push_back("fuelMinigame.restartTime: must be 0 or more");
    if (!(SwingLength() > 0.f))
        out.push_back("fuelMinigame.pendulumCurve: needs a key at a positive time (the last key's time is one swing)");
    for (size_t i = 0; i < bar.barElements.size(); ++i) {
        const RangeElementParameters& e = bar.barElements[i];
        const std::string at = "fuelMinigame.bar.barElements[" + std::to_string(i) + "]";
        if (!(e.rangeValue >= 0.f && e.rangeValue <= 1.f)) out.push_back(at + ".rangeValue: must be from 0 to 1");
        if (!e.command) {
            out.push_back(at + ".command: missing (a hit in this zone would do nothing)");
            // The checks below read through the command pointer.
            continue;
        }
        if (!(e.command->_fuel >= 0.f)) out.push_back(at + ".command._fuel: must be 0 or more");
        if (!(e.command->_progress >= 0.f)) out.push_back(at + ".command._progress: must be 0 or more");
    }
    return out;
}

}  // namespace game
