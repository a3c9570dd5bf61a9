/*
 * Holds the tuning values of the climb and the tank as plain structs with defaults; each Fields
 * hands a visitor its values by name, nested structs included.
 */
#pragma once
// The rocket's section of the main configuration.
namespace game {

struct StorageParameters {
    float _initialValue = 1.f;
    float _minValue = 0.f;
    float _maxValue = 1.f;
    float InitialValue() const { return _initialValue; }
    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    template <class V>
    void Fields(V& v) {
        v("_initialValue", _initialValue);
        v("_minValue", _minValue);
        v("_maxValue", _maxValue);
    }
};

struct FuelPreferences {
    StorageParameters storage;
    // At the default of 0 the tank does not empty by burning.
    float decreaseRate = 0.f;  // burnt per frame while the fuel burns
    template <class V>
    void Fields(V& v) {
        v("storage", storage);
        v("decreaseRate", decreaseRate);
    }
};

struct RocketMovePreferences {
    // Distance per second at a factor of 1. The rates below change that factor per second: at 1 it
    // climbs from 0 to 1 in a second, at 3 it falls from 1 to -1 in about two thirds.
    float speed = 0.4f;
    float increasingRate = 1.f;
    float decreasingRate = 3.f;
    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("increasingRate", increasingRate);
        v("decreasingRate", decreasingRate);
    }
};

struct RocketPreferences {
    RocketMovePreferences move;
    FuelPreferences fuel;
    template <class V>
    void Fields(V& v) {
        v("move", move);
        v("fuel", fuel);
    }
};

}  // namespace game
