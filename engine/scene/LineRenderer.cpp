/*
 * Stores a line's points and hands them to the renderer with widths, colours and material as one
 * LineDraw. Points are kept as given, and useWorldSpace decides at draw and bounds time whether
 * the object's matrix applies. Fewer than two points make no line: nothing is drawn and there are
 * no bounds.
 */
#include "engine/scene/LineRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StateDigest.h"

namespace engine {

// A negative count empties the line; shrinking drops points from the end.
void LineRenderer::SetPositionCount(int count) { _positions.resize(static_cast<size_t>(std::max(0, count)), Vector3{0.f}); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index >= 0 && index < positionCount()) _positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? _positions[static_cast<size_t>(index)] : Vector3{0.f};
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions) { _positions.assign(positions.begin(), positions.end()); }

bool LineRenderer::WorldBounds(Bounds& out) const {
    if (_positions.size() < 2) return false;
    Vector3 lo = _positions.front(), hi = lo;
    for (const Vector3& p : _positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The ribbon can turn any way to face the camera, so the box grows by half the larger width on
    // every axis: 0.05 with the default widths of 0.1.
    const float half = 0.5f * std::max(startWidth, endWidth) * widthMultiplier;
    Bounds b = Bounds::FromMinMax(lo - Vector3{half}, hi + Vector3{half});
    // Local points are padded before the transform, so the object's scale enlarges the padding
    // too.
    out = useWorldSpace ? b : b.Transformed(transform().localToWorldMatrix());
    return true;
}

void LineRenderer::Draw(Renderer& renderer) {
    if (_positions.size() < 2) return;
    LineDraw line;
    line.points = _positions;
    // A null transform marks the points as already in world space.
    line.transform = useWorldSpace ? nullptr : &transform().localToWorldMatrix();
    line.startWidth = startWidth * widthMultiplier;
    line.endWidth = endWidth * widthMultiplier;
    line.startColor = startColor;
    line.endColor = endColor;
    line.material = activeMaterial();
    line.textureMode = textureMode;
    line.loop = loop;
    renderer.DrawLine(line);
}

Material LineRenderer::DefaultMaterial() const { return Material(ShaderKind::Unlit, BlendMode::Alpha); }

void LineRenderer::DigestState(StateDigest& d) const {
    RenderComponent::DigestState(d);
    d.Flag(useWorldSpace);
    d.Flag(loop);
    for (float w : {startWidth, endWidth, widthMultiplier}) d.Float(w);
    d.Rgba(startColor);
    d.Rgba(endColor);
    d.Int(positionCount());
    for (const Vector3& p : _positions) d.Vec(p);
}

}  // namespace engine
