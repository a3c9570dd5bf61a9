/*
 * Keeps the tank's amount within its bounds, burns it frame by frame and feeds it to the flames
 * and the gauge. AddFuel and RemoveFuel both go through SetValueInternal, so the clamp sits in one
 * place. Init must run first: until then there is no amount, and adding or removing does nothing.
 * Once set up, the tank announces itself through Initialized, and the presenter drops its old tank
 * and binds to the new one; the flames watch the storage they were given.
 */
#include "game/rocket/Fuel.h"

#include "game/game_flow/Configs.h"
#include "game/common/LevelState.h"
#include "game/services/DevTools.h"

namespace game {

// ---- Storage ----

void Storage::Init(const StorageParameters& parameters) {
    _parameters = parameters;
    Amount = std::make_unique<Observable<float>>(parameters.InitialValue());
    float min = parameters.MinValue();
    IsEmpty = std::make_unique<Derived<bool>>(Amount->Derive<bool>([min](const float& v) { return v <= min; }));
    // The observable was created with the raw initial value; this second write brings it into
    // bounds, so 1.5 with a maximum of 1 becomes 1.
    SetValueInternal(parameters.InitialValue());
    OnInited();
}

void Storage::SetValueInternal(float value) {
    if (!_parameters || !Amount) return;
    // The upper bound is applied last and wins if the two ever cross. Adding 0.3 to 0.9 with a
    // maximum of 1 stores 1.
    float v = std::max(value, _parameters->MinValue());
    v = std::min(v, _parameters->MaxValue());
    Amount->SetValue(v);
}

// ---- FuelStorage ----

Event<FuelStorage*>& FuelStorage::Initialized() {
    static PerEngine<Event<FuelStorage*>> e;
    return e.Get();
}

void FuelStorage::Init() { Storage::Init(ConfigHandler::Main()->rocket.fuel.storage); }

void FuelStorage::AddFuel(float value) {
    if (value < 0.f || !Amount) return;
    SetValueInternal(Amount->Value() + value);
}

void FuelStorage::RemoveFuel(float value) {
    if (value < 0.f || !Amount) return;
    SetValueInternal(Amount->Value() - value);
}

void FuelStorage::OnInited() {
    // Only an empty tank loses the level (the reaction hears every value, full ones too).
    _subs.Add(IsEmpty->Subscribe([](const bool& empty) {
        if (empty) LevelState::Fail(FailCause::Fuel);
    }));
    // Raised last, when Amount and IsEmpty exist, because listeners subscribe to both at once.
    Initialized().Raise(this);
}

Routine FuelStorage::Decreasing() {
    // The loop ends for good at zero: fuel added afterwards burns only if StartDecreasing is
    // called again.
    while (Amount && Amount->Value() > 0.f) {
        // The game stands still while paused: no fuel burns then; nor in a tester's god mode.
        if (!LevelState::IsPaused() && !DevTools::GodMode())
            RemoveFuel(ConfigHandler::Main()->rocket.fuel.decreaseRate);
        co_await NextFrame{};
    }
}

// ---- FuelEffects ----

void FuelEffects::EffectState::OnFull() {
    if (pair.full) pair.full->Play();
    if (pair.half) pair.half->Stop();
}
void FuelEffects::EffectState::OnHalf() {
    if (pair.full) pair.full->Stop();
    if (pair.half) pair.half->Play(true);
}
void FuelEffects::EffectState::Stop() {
    if (pair.full) pair.full->Stop();
    if (pair.half) pair.half->Stop();
}

void FuelEffects::EmitFire(float value) {
    int n = static_cast<int>(value) * 100;
    for (auto& p : _fireParticles) {
        if (p.full) p.full->Emit(n);
        if (p.half) p.half->Emit(n);
    }
}

void FuelEffects::OnFirstFrame() {
    _effects.clear();
    for (auto& p : _fireParticles) {
        EffectState s;
        s.pair = p;
        // The emitter's own rate is remembered here because OnFuelChanged overwrites it.
        s.rateOverTime = p.full ? p.full->rateOverTime : 0.f;
        s.Stop();
        _effects.push_back(s);
    }
    if (_storage && _storage->Amount)
        Watch<float>(*this, [s = _storage] { return s ? s->Value() : 0.f; }, [this](const float& v) { OnFuelChanged(v); });
}

void FuelEffects::OnFuelChanged(float value) {
    // Outside play the flames keep their last state.
    if (!LevelState::IsPlaying()) return;
    for (auto& e : _effects) {
        if (value < 0.5f) {
            if (e.pair.full) e.pair.full->rateOverTime = 0.f;
            e.OnHalf();
        } else {
            e.OnFull();
            // Scaled from the remembered rate, not the current one, so changes do not pile up: a
            // rate of 40 at 0.75 fuel gives 30.
            if (e.pair.full) e.pair.full->rateOverTime = e.rateOverTime * value;
        }
    }
}

// ---- FuelPresenter ----

void FuelPresenter::OnFirstFrame() {
    if (GameEventsHolder* events = LevelState::Events())
        _own.Add(events->Preparing.Subscribe([this] {
            if (_filler) _filler->DisableInstantly();
        }));
    _own.Add(FuelStorage::Initialized().Subscribe([this](FuelStorage* s) { Init(s); }));
}

void FuelPresenter::Init(FuelStorage* storage) {
    // Each tank replaces the last: the previous rocket's subscriptions go first.
    _disposable.Clear();
    _watch.Stop();
    if (!storage || !storage->Amount) return;
    // The watch outlives this call, so it holds a Ref and tests it at each read; a tank that is
    // gone reads as 0.
    Ref<FuelStorage> ref(storage);
    _watch = Watch<float>(*this, [ref] { return ref ? ref->Value() : 0.f; }, [this](const float& v) { OnFuelAmountChanged(v); });
    _disposable.Add(storage->IsEmpty->Subscribe([this](const bool&) {
        if (!_filler) return;
        if (LevelState::IsPlaying())
            _filler->Disable();
        else
            _filler->DisableInstantly();
    }));
}

void FuelPresenter::OnFuelAmountChanged(float value) {
    if (!_filler) return;
    // Close to empty the gauge takes the value at once instead of easing towards it.
    if (value < _threshold)
        _filler->UpdateFillingInstantly(value);
    else
        _filler->UpdateFilling(value);
}

}  // namespace game
