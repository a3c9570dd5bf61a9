#pragma once
// Material: which shader draws a surface, how it blends, and its named colour and float
// properties plus one texture. A plain value: copying one gives an independent material
// (a renderer's own copy). Property names follow the usual engine convention:
//   all kinds:  "_Color" (main colour, the default white), texture scale/offset below
//   Lit:        "_EmissionColor" (added light, default black), "_Flat" (1 = faceted normals)
//   Sky:        "_TopColor", "_HorizonColor" (middle stop; default halfway), "_BottomColor",
//               "_StarColor" (its alpha is how much of the star layer shows). By default the
//               gradient follows the view direction: horizon colour on the horizon, top colour
//               straight up, "_Exponent" (default 0.5) pulling the top colour down towards
//               it. "_ScreenSpace" 1 spreads it over the screen instead, bottom to top, with
//               the horizon colour (if given) at "_HorizonHeight" (0-1, default 0.5).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class StateDigest;

enum class ShaderKind {
    Lit,    // directional light, ambient, shadows, fog
    Unlit,  // colour times texture, fog
    Sky,    // the background gradient; used as the scene's sky material
};

enum class BlendMode {
    Opaque,
    Alpha,     // drawn after the opaque pass, back to front
    Additive,  // likewise, adds its colour (glows, sparks)
};

enum class CullMode { Back, Off };

class Material {
public:
    explicit Material(ShaderKind kind = ShaderKind::Lit, BlendMode blend = BlendMode::Opaque)
        : shader(kind), blend(blend) {}

    std::string name;
    ShaderKind shader;
    BlendMode blend;
    CullMode cull = CullMode::Back;
    std::shared_ptr<Texture> texture;     // none: white
    Vector2 textureScale{1.f, 1.f};       // tiling
    Vector2 textureOffset{0.f, 0.f};
    int renderQueue = 0;                  // transparent items with a higher queue draw later

    Color GetColor(std::string_view property, Color fallback = Color::White()) const;
    void SetColor(std::string_view property, const Color& value);
    bool HasColor(std::string_view property) const;
    float GetFloat(std::string_view property, float fallback = 0.f) const;
    void SetFloat(std::string_view property, float value);
    bool HasFloat(std::string_view property) const;

    // The main colour "_Color".
    Color MainColor() const { return GetColor("_Color"); }
    void SetMainColor(const Color& c) { SetColor("_Color", c); }

    bool IsTransparent() const { return blend != BlendMode::Opaque; }

    // Adds what it draws with to a state hash: how it blends, its tiling and every property.
    void Digest(StateDigest& d) const;

    const std::vector<std::pair<std::string, Color>>& Colors() const { return _colors; }
    const std::vector<std::pair<std::string, float>>& Floats() const { return _floats; }

private:
    // Few properties per material: a short vector searched in order beats a map.
    std::vector<std::pair<std::string, Color>> _colors;
    std::vector<std::pair<std::string, float>> _floats;
};

}  // namespace engine
