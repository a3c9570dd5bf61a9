#pragma once
// The main configuration's sections for the flight's gravity and the camera shake.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "game/common/Common.h"

namespace game {

struct IncreasingParameters {
    bool enabled = true;
    float verticalRate = 0.02f;  // towards zero per world unit of covered height
    template <class V>
    void Fields(V& v) {
        v("enabled", enabled);
        v("verticalRate", verticalRate);
    }
};

struct GravityParameters {
    Vector3 value{0.f, -9.81f, -9.81f};  // switched on at the launch
    IncreasingParameters increasing;
    template <class V>
    void Fields(V& v) {
        v("value", value);
        v("increasing", increasing);
    }
};

struct CameraShakeModeParameters {
    bool enabled = true;
    float amplitude = 1.f;
    template <class V>
    void Fields(V& v) {
        v("enabled", enabled);
        v("amplitude", amplitude);
    }
};

struct CameraShakeParameters {
    CameraShakeModeParameters endlessShaking;
    AnimationCurve amplitudeByRealTime;  // its last key's time is a short shake's length
    float increasingRate = 1.f;
    float decreasingRate = 3.f;
    template <class V>
    void Fields(V& v) {
        v("endlessShaking", endlessShaking);
        v("amplitudeByRealTime", amplitudeByRealTime);
        v("increasingRate", increasingRate);
        v("decreasingRate", decreasingRate);
    }
};

}  // namespace game
