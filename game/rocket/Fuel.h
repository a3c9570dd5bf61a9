#pragma once
// The rocket's fuel: a bounded observable amount that burns every frame in flight, shown by
// the engine flames and by the gauge on screen; an empty tank loses the level.
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "game/common/Common.h"
#include "game/rocket/RocketPreferences.h"
#include "game/ui/ProgressVisualizers.h"

namespace game {

class Storage : public Behaviour {
public:
    // Created by Init; before that the store has no amount.
    std::unique_ptr<Observable<float>> Amount;
    std::unique_ptr<Derived<bool>> IsEmpty;

    void Init(const StorageParameters& parameters);
    float Value() const { return Amount ? Amount->Value() : 0.f; }

protected:
    void SetValueInternal(float value);
    virtual void OnInited() {}
    std::optional<StorageParameters> _parameters;
};

class FuelStorage : public Storage {
public:
    static Event<FuelStorage*>& Initialized();

    void Init();
    void AddFuel(float value);
    void RemoveFuel(float value);
    void StartDecreasing() { StartRoutine(Decreasing()); }
    void StopDecreasing() { StopAllRoutines(); }
    void OnDestroy() override { _subs.Clear(); }

protected:
    void OnInited() override;

private:
    Routine Decreasing();
    SubscriptionBag _subs;
};

class FuelEffects : public Behaviour {
public:
    struct EffectPair {
        Ref<ParticleSystem> full, half;
    };
    struct EffectState {
        EffectPair pair;
        float rateOverTime = 0.f;
        void OnFull();
        void OnHalf();
        void Stop();
    };

    Ref<FuelStorage> _storage;
    std::vector<EffectPair> _fireParticles;

    void Enable() {
        for (auto& e : _effects) e.OnFull();
    }
    void Disable() {
        for (auto& e : _effects) e.Stop();
    }
    void EmitFire(float value);
    void OnFirstFrame() override;
    void OnDestroy() override { _disposable.Clear(); }

private:
    void OnFuelChanged(float value);
    std::vector<EffectState> _effects;
    SubscriptionBag _disposable;
};

class FuelPresenter : public Behaviour {
public:
    float _threshold = 0.01f;
    Ref<TweenedImageFiller> _filler;

    void OnCreate() override {
        if (_filler) _filler->DisableInstantly();
    }
    void OnFirstFrame() override;
    void Init(FuelStorage* storage);
    void Show() {
        if (_filler) _filler->Enable();
    }
    void Hide() {
        if (_filler) _filler->DisableInstantly();
    }
    void OnDestroy() override {
        _disposable.Clear();
        _own.Clear();
    }

private:
    void OnFuelAmountChanged(float value);
    SubscriptionBag _disposable;  // the current tank's; dropped at each Init
    SubscriptionBag _own;
    RoutineHandle _watch;
};

}  // namespace game
