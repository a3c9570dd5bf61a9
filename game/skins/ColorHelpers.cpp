/*
 * Converts colours to two hue-based forms and back, and adds a random colour and a clamped blend.
 * Both conversions choose the hue's sector by the strongest channel and derive saturation from the
 * spread between the largest and smallest. One form keeps hue in degrees and the other as a
 * fraction of a turn, so the two are not interchangeable. Alpha is not carried over: converting
 * back gives 1.
 */
#include "game/skins/ColorHelpers.h"

#include <algorithm>

namespace game {

HSV HSV::FromColor(const Color& c) {
    float max = std::max({c.r, c.g, c.b});
    float min = std::min({c.r, c.g, c.b});
    float d = max - min;
    float hue = 0.f;
    // A grey (max == min) has no hue; 0 rather than the 0/0 a literal reading gives.
    if (max > 0.f && d > 0.f) {
        if (c.r == max)
            hue = 60.f * ((c.g - c.b) / d);
        else if (c.g == max)
            hue = 60.f * ((c.b - c.r) / d + 2.f);
        else
            hue = 60.f * ((c.r - c.g) / d + 4.f);
        // With red strongest and blue above green the hue is negative: (1, 0, 0.5) gives -30, kept
        // as 330.
        if (hue < 0.f) hue += 360.f;
    }
    HSV out;
    out.SetHue(hue);
    out.SetSaturation(max > 0.f ? d / max : 0.f);
    out.SetValue(max);
    return out;
}

Color HSV::GetColor() const {
    float v = _value, s = _saturation;
    if (s == 0.f) return {v, v, v, 1.f};
    float h = _hue / 60.f;
    // The whole part picks the 60-degree sector and the rest is the position in it: hue 90 gives
    // sector 1, f 0.5.
    int i = static_cast<int>(h);
    float f = h - static_cast<float>(i);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, 1.f};
        case 1: return {q, v, p, 1.f};
        case 2: return {p, v, t, 1.f};
        case 3: return {p, q, v, 1.f};
        case 4: return {t, p, v, 1.f};
        default: return {v, p, q, 1.f};
    }
}

HSL HSL::FromColor(const Color& c) {
    float max = std::max({c.r, c.g, c.b});
    float min = std::min({c.r, c.g, c.b});
    HSL out;
    out.L = (max + min) / 2.f;
    if (max == min) return out;
    float d = max - min;
    // The divisor is the widest spread possible at this lightness: (1, 0.5, 0.5) has L 0.75 and d
    // 0.5, so S is 0.5 / 0.5 = 1.
    out.S = out.L > 0.5f ? d / (2.f - max - min) : d / (max + min);
    // A tie with red falls to a later branch: yellow (1, 1, 0) takes green's, -1 + 2 = 1, a sixth
    // of a turn.
    if (c.r > c.g && c.r > c.b)
        out.H = (c.g - c.b) / d + (c.g < c.b ? 6.f : 0.f);
    else if (c.g > c.b)
        out.H = (c.b - c.r) / d + 2.f;
    else
        out.H = (c.r - c.g) / d + 4.f;
    out.H /= 6.f;
    return out;
}

float HSL::Hue2Rgb(float p, float q, float t) {
    // One wrap is enough, as ToColor passes H shifted by at most a third of a turn.
    if (t < 0.f) t += 1.f;
    if (t > 1.f) t -= 1.f;
    if (t < 1.f / 6.f) return p + (q - p) * 6.f * t;
    if (t < 1.f / 2.f) return q;
    if (t < 2.f / 3.f) return p + (q - p) * (2.f / 3.f - t) * 6.f;
    return p;
}

Color HSL::ToColor() const {
    if (S == 0.f) return {L, L, L, 1.f};
    float q = L < 0.5f ? L * (1 + S) : L + S - L * S;
    float p = 2 * L - q;
    return {Hue2Rgb(p, q, H + 1.f / 3.f), Hue2Rgb(p, q, H), Hue2Rgb(p, q, H - 1.f / 3.f), 1.f};
}

Color ColorExtensions::MakeRandomColor(const Color&, float minClamp) {
    Vector3 p = Random::onUnitSphere();
    auto ch = [minClamp](float x) { return Mathf::Clamp(x * 3.f, minClamp, 1.f); };
    return {ch(p.x), ch(p.y), ch(p.z), 1.f};
}

Color ColorExtensions::Lerp(const Color& c1, const Color& c2, float value) {
    if (value > 1.f) return c2;
    if (value < 0.f) return c1;
    return Color::LerpUnclamped(c1, c2, value);
}

}  // namespace game
