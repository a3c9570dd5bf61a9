#pragma once
// Graphic: the base of everything the interface draws (images, raw images, text). It draws
// in its object's RectTransform, in hierarchy order, tinted by its colour and faded by the
// canvas groups above it, and takes pointer touches when it is a raycast target.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class RectTransform;
class Selectable;
class Toggle;

// A picture for images: a part of a texture, or (without a texture) a flat shape drawn from
// its style: rounded corners, a darker lower edge that makes a button stand up from the
// screen, a soft edge for shadows. Shared between the images that show it.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;  // none: a flat shape in the image's colour
    Rect rect;                         // in texture pixels; empty: the whole texture
    Vector2 pivot{0.5f, 0.5f};         // fractions of the rect
    UiRectStyle style;                 // corner radius applies to textures too; the rest to shapes
    // A soft drop shadow under a shape (a clear colour: none). It stays put when the face sinks.
    struct Shadow {
        Color color = Color::Clear();
        Vector2 offset{0.f, -10.f};
        float softness = 14.f;
    } shadow;

    // Texture coordinates of `rect`.
    Rect UvRect() const;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect, Vector2 pivot = {0.5f, 0.5f});
    static std::shared_ptr<Sprite> Shape(const UiRectStyle& style, std::string name = {});
};

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

    // Draws into the open canvas with `transform` from element space, inside `rect`;
    // `alpha` is the canvas groups' combined alpha.
    virtual void Draw(Renderer& renderer, const Matrix4& transform, const Rect& rect, float alpha) const = 0;

    // The colour drawn: colour, times the state tint of a button using it, times `alpha`.
    Color DrawColor(float alpha) const;
    // Its colour and a toggle's showing of it; the kinds add the rest. (The tint and sink a
    // button gives it are refreshed only when it is drawn: the button adds what they come from.)
    void DigestState(StateDigest& d) const override;

protected:
    friend class Selectable;
    friend class Toggle;
    // Set by the selectable that uses this graphic: pressed or disabled tint, and how far the
    // face sits lower while pressed (element units).
    Color _stateTint = Color::White();
    float _sink = 0.f;
    // Set by a toggle: its check mark shows only while it is on.
    float _toggleAlpha = 1.f;
};

}  // namespace engine
