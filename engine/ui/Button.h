#pragma once
// Button: raises onClick when the pointer goes down and comes up on it. A pointer that slides
// off before it is lifted does not click.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public PointerClickHandler {
public:
    EventList<> onClick;

    void OnPointerClick(const PointerEvent& e) override;
};

}  // namespace engine
