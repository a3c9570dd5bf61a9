#pragma once
// AnimationCurve: a float curve over time made of keys with in/out tangents, evaluated as a
// cubic Hermite spline between neighbouring keys and held flat outside them. Tuning data
// (pendulum swing, ease shapes) is authored this way, so the maths matches the usual
// game-engine curve: tangents are slopes (value per second) scaled by the key interval.
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;   // slope arriving at this key
    float outTangent = 0.f;  // slope leaving this key
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Value at time t. No keys: 0. One key: its value everywhere. Before the first key or
    // after the last: that key's value. A segment with an infinite tangent on either side
    // is a step that holds the earlier key's value.
    float Evaluate(float t) const;

    // Inserts a key in time order and returns its index, or -1 (and leaves the curve as it
    // was) when a key already sits at exactly that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value, float inTangent = 0.f, float outTangent = 0.f) {
        return AddKey(Keyframe{time, value, inTangent, outTangent});
    }
    void RemoveKey(int index);
    const std::vector<Keyframe>& Keys() const { return _keys; }
    int Length() const { return static_cast<int>(_keys.size()); }

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1), flat at both ends (smoothstep-shaped).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float v);

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> _keys;  // sorted by time
};

}  // namespace engine
