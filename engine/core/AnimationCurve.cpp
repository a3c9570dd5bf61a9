/*
 * Stores keys sorted by time and evaluates a curve between them. Construction sorts and AddKey
 * inserts in place, which Evaluate depends on for its binary search. The factory functions express
 * common shapes purely through the tangents they give their keys.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    // A stable sort keeps keys that share a time in the order given, which decides the values on
    // either side of the jump.
    std::stable_sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float t) const {
    if (_keys.empty()) return 0.f;
    const Keyframe& first = _keys.front();
    const Keyframe& last = _keys.back();
    // Written so that a NaN time lands on the first key rather than poisoning the result.
    if (!(t > first.time)) return first.value;
    if (t >= last.time) return last.value;

    // The first key strictly after t; its predecessor is at or before t, so the segment
    // has a positive length even when keys share a time.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), t,
                                 [](float time, const Keyframe& k) { return time < k.time; });
    // Valid because t lies strictly between the first and last key times here, so next is neither
    // begin nor end.
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    float dt = k1.time - k0.time;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Halfway, at s = 0.5, the weights are 0.5, 0.125, 0.5 and -0.125, so equal tangents cancel
    // out.
    float h00 = 2.f * s3 - 3.f * s2 + 1.f;
    float h10 = s3 - 2.f * s2 + s;
    float h01 = -2.f * s3 + 3.f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    // Checked before inserting, so a refused key changes nothing.
    if (at != _keys.end() && at->time == key.time) return -1;
    auto inserted = _keys.insert(at, key);
    return static_cast<int>(inserted - _keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < Length()) _keys.erase(_keys.begin() + index);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // A single key avoids dividing by a zero interval.
    if (t0 == t1) return AnimationCurve{{t0, v0, 0.f, 0.f}};
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{{t0, v0, 0.f, 0.f}};
    // Zero tangents leave only the value weights: a quarter of the way in, the curve has covered
    // about 0.156 of the rise.
    return AnimationCurve{{t0, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    if (t0 == t1) return AnimationCurve{{t0, v, 0.f, 0.f}};
    return AnimationCurve{{t0, v, 0.f, 0.f}, {t1, v, 0.f, 0.f}};
}

}  // namespace engine
