#pragma once
// One drawn line of a belt: the dotted preview or the tight belt. Drives a line renderer that
// the content puts on the line's own object (a child of this one, so hiding the line does not
// stop a drawing in progress).
#include <memory>
#include <vector>

#include "engine/scene/LineRenderer.h"
#include "game/common/Common.h"

namespace game {

class BeltRenderer : public Behaviour {
public:
    Ref<LineRenderer> _renderer;

    // The line renderer's own enabled flag (not whether its object is shown).
    bool IsActive() const;
    // While a timed drawing runs, only the positions already drawn follow (all but the newest).
    void UpdatePositions(const std::vector<Vector3>& points);
    // Draws the line point by point, one point every 1 / (count × duration) seconds (at least a
    // frame), then calls onComplete. A duration of zero or less draws every point at once.
    void UpdatePositionsWithInterval(const std::vector<Vector3>& points, float duration, Callback onComplete);
    bool IsDrawing() const;
    void Enable();   // shows the line's object
    void Disable();  // hides it
    void SetMaterial(std::shared_ptr<Material> material);

private:
    void SetPositions(const std::vector<Vector3>& points);
    void UpdateExistingPositions(const std::vector<Vector3>& points);
    void Clear();
    void StopDrawing();
    Routine Draw(std::vector<Vector3> points, float wait, Callback onComplete);

    RoutineHandle _drawing;
    uint32_t _drawingEpoch = 0;
};

}  // namespace game
