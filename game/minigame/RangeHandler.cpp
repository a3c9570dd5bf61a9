/*
 * Builds the zones on screen from the list in force and finds which one the arrow is in when a hit
 * is scored. Rebuild fills ranges in list order, and ZoneAt depends on that order, because a later
 * zone wins over an earlier one. HandleZone then runs that zone's command; a hit outside the
 * zones, or in a zone without a command, does nothing.
 */
#include "game/minigame/RangeHandler.h"

#include "game/game_flow/Configs.h"
#include "game/game_flow/LevelLogic.h"

namespace game {

void RangeHandler::Clear() {
    for (Ref<RangeElement>& r : ranges)
        if (r) Destroy(r->gameObject());
    ranges.clear();
}

// A level may bring its own zones (harder levels add penalties); otherwise the game's own.
static const std::vector<RangeElementParameters>& CurrentZones() {
    LevelInfo* level = LevelLogic::Instance ? LevelLogic::Info() : nullptr;
    if (level && !level->minigameBar.barElements.empty()) return level->minigameBar.barElements;
    return ConfigHandler::Main()->fuelMinigame.bar.barElements;
}

void RangeHandler::Rebuild() {
    Clear();
    for (const RangeElementParameters& zone : CurrentZones()) {
        GameObject* copy = Engine::Current().HasTemplate(_rangeTemplate) ? Instantiate(_rangeTemplate, _root.Get()) : nullptr;
        RangeElement* element = copy ? copy->Get<RangeElement>() : nullptr;
        if (!element) {
            Log::Error("RangeHandler: the zone template \"" + _rangeTemplate + "\" is missing or has no RangeElement");
            if (copy) Destroy(copy);
            return;
        }
        element->Init(zone);
        ranges.push_back(element);
    }
}

float RangeHandler::ArrowAngle() const { return _rotateNode ? _rotateNode->localEulerAngles().z : 0.f; }

// With shares 0.5 and 0.1 in that order, 10 degrees lies in both (below 90 and below 18), and the
// second is returned.
RangeElement* RangeHandler::ZoneAt(float angle) const {
    RangeElement* found = nullptr;
    for (const Ref<RangeElement>& r : ranges)
        if (r && r->Contains(angle)) found = r.Get();
    return found;
}

void RangeHandler::HandleZone() {
    RangeElement* zone = ZoneAt(ArrowAngle());
    if (zone && zone->parameters.command) zone->parameters.command->Execute();
}

}  // namespace game
