#include "game/belts/BeltRenderer.h"

#include <algorithm>

namespace game {

bool BeltRenderer::IsActive() const {
    LineRenderer* line = _renderer.Get();
    return line && line->enabled();
}

bool BeltRenderer::IsDrawing() const {
    // A routine also ends silently when this object is deactivated; the epoch tells that apart.
    return _drawing.IsRunning() && _drawingEpoch == RoutineEpoch() && isActiveAndEnabled();
}

void BeltRenderer::UpdatePositions(const std::vector<Vector3>& points) {
    if (IsDrawing())
        UpdateExistingPositions(points);
    else
        SetPositions(points);
}

void BeltRenderer::UpdatePositionsWithInterval(const std::vector<Vector3>& points, float duration,
                                               Callback onComplete) {
    StopDrawing();
    Clear();
    const int count = static_cast<int>(points.size());
    if (duration <= 0.f || count == 0) {
        // Nothing to spread over time: the whole line at once.
        SetPositions(points);
        if (onComplete) onComplete();
        return;
    }
    const float wait = 1.f / (static_cast<float>(count) * duration);
    _drawingEpoch = RoutineEpoch();
    _drawing = StartRoutine(Draw(points, wait, std::move(onComplete)));
}

Routine BeltRenderer::Draw(std::vector<Vector3> points, float wait, Callback onComplete) {
    const int count = static_cast<int>(points.size());
    for (int i = 0;; ++i) {
        if (i >= count - 1) {
            _drawing = RoutineHandle();
            if (onComplete) onComplete();
            co_return;
        }
        if (LineRenderer* line = _renderer.Get()) {
            line->SetPositionCount(i + 1);
            line->SetPosition(i, points[i]);
        }
        co_await Seconds{wait};
    }
}

void BeltRenderer::Enable() {
    if (LineRenderer* line = _renderer.Get()) line->gameObject().SetActive(true);
}

void BeltRenderer::Disable() {
    if (LineRenderer* line = _renderer.Get()) line->gameObject().SetActive(false);
}

void BeltRenderer::SetMaterial(std::shared_ptr<Material> material) {
    if (LineRenderer* line = _renderer.Get()) line->SetSharedMaterial(std::move(material));
}

void BeltRenderer::SetPositions(const std::vector<Vector3>& points) {
    if (LineRenderer* line = _renderer.Get()) line->SetPositions(points);
}

void BeltRenderer::UpdateExistingPositions(const std::vector<Vector3>& points) {
    LineRenderer* line = _renderer.Get();
    if (!line) return;
    // The newest drawn position stays where the drawing put it. The points may be fewer than
    // the drawn positions (the belt was unset while drawing): only those that exist move.
    const int last = std::min(line->positionCount() - 1, static_cast<int>(points.size()));
    auto& positions = line->EditPositions();
    for (int i = 0; i < last; ++i) positions[i] = points[i];
}

void BeltRenderer::Clear() {
    if (LineRenderer* line = _renderer.Get()) line->SetPositionCount(0);
}

void BeltRenderer::StopDrawing() {
    _drawing.Stop();
    _drawing = RoutineHandle();
}

}  // namespace game
