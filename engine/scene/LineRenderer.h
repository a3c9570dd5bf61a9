#pragma once
// LineRenderer: a ribbon through points that turns to face the camera. Points are world
// positions, or local to the object with useWorldSpace off. With a material whose texture is
// a dot (Textures::Dot) and textureMode Tile, the line is dotted: the texture repeats once a
// world unit along the line, times the material's textureScale.x.
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/RenderComponent.h"

namespace engine {

class LineRenderer : public RenderComponent {
public:
    LineRenderer() { castShadows = receiveShadows = false; }

    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1.f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    LineTextureMode textureMode = LineTextureMode::Stretch;
    bool loop = false;  // joins the last point back to the first

    int positionCount() const { return static_cast<int>(_positions.size()); }
    // New points keep their old values (new ones start at the origin).
    void SetPositionCount(int count);
    void SetPosition(int index, const Vector3& position);  // out of range: ignored
    Vector3 GetPosition(int index) const;                   // out of range: the origin
    void SetPositions(const std::vector<Vector3>& positions);
    const std::vector<Vector3>& positions() const { return _positions; }
    // Writable points, for a line redrawn every frame without copying.
    std::vector<Vector3>& EditPositions() { return _positions; }

    bool WorldBounds(Bounds& out) const override;
    void Draw(Renderer& renderer) override;
    // Its points, widths and colours.
    void DigestState(StateDigest& d) const override;

protected:
    Material DefaultMaterial() const override;

private:
    std::vector<Vector3> _positions;
};

}  // namespace engine
