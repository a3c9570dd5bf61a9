#pragma once
// Hue-saturation-value and hue-saturation-lightness colours and a few colour utilities.
#include "game/common/Common.h"

namespace game {

struct HSV {
    float _hue = 0.f;         // degrees, [0, 360]
    float _saturation = 0.f;  // [0, 1]
    float _value = 0.f;       // [0, 1]

    float Hue() const { return _hue; }
    float Saturation() const { return _saturation; }
    float Value() const { return _value; }
    void SetHue(float v) { _hue = Mathf::Clamp(v, 0.f, 360.f); }
    void SetSaturation(float v) { _saturation = Mathf::Clamp01(v); }
    void SetValue(float v) { _value = Mathf::Clamp01(v); }

    static HSV FromColor(const Color& c);
    Color GetColor() const;
};

struct HSL {
    float H = 0.f;  // fraction of a turn, [0, 1)
    float S = 0.f;
    float L = 0.f;

    static HSL FromColor(const Color& c);
    Color ToColor() const;
    static float Hue2Rgb(float p, float q, float t);
};

class ColorExtensions {
public:
    static HSV GetHSV(const Color& c) { return HSV::FromColor(c); }
    static HSL ToHsl(const Color& c) { return HSL::FromColor(c); }
    // A bright random colour; the colour passed in is not used.
    static Color MakeRandomColor(const Color& c, float minClamp);
    static Color Lerp(const Color& c1, const Color& c2, float value);
};

}  // namespace game
