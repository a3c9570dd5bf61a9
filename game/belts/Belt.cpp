/*
 * Runs a belt from laying to removal. Generate has the BeltGenerator lay points and shows the
 * dotted line; StartTighten then moves those points along the curve while the tight strap is drawn
 * over it and the points look for bones to hold. While _isNeedToUpdate is set, each frame copies
 * the points' positions into the line renderers. Disconnect makes the points let go, and Unset
 * destroys them.
 */
#include "game/belts/Belts.h"

#include "game/common/LevelState.h"
#include "game/sound/SoundPlayer.h"

namespace game {

namespace {
// Points returns a reference, so a belt without a generator needs an empty list that outlives the
// call.
const std::vector<Vector3>& NoPoints() {
    static const std::vector<Vector3> none;
    return none;
}
}  // namespace

bool Belt::IsFilled() const {
    BeltGenerator* g = _generator.Get();
    return g && g->isFilled;
}

const std::vector<Vector3>& Belt::Points() const {
    BeltGenerator* g = _generator.Get();
    return g ? g->Points() : NoPoints();
}

void Belt::OnFirstFrame() {
    // After the level ends the lines follow the points again, so a belt torn loose by the fall
    // is drawn where its points are.
    if (GameEventsHolder* events = LevelState::Events())
        _endedSubscription.connection = events->Ended.Subscribe([this] { _isNeedToUpdate = true; });
}

// The subscription's callback captures this, so it must not outlast the belt.
void Belt::OnDestroy() { _endedSubscription.connection.Disconnect(); }

void Belt::OnFrame() {
    if (_isNeedToUpdate) UpdateLines();
}

// _positions is a buffer kept between frames, and both lines are fed from the one reading.
// Renderers that are not active are skipped.
void Belt::UpdateLines() {
    BeltGenerator* g = _generator.Get();
    if (!g) return;
    g->UpdatePoints(_positions);
    if (BeltRenderer* dot = _dotRenderer.Get(); dot && dot->IsActive()) dot->UpdatePositions(_positions);
    if (BeltRenderer* tight = _tightRenderer.Get(); tight && tight->IsActive()) tight->UpdatePositions(_positions);
}

void Belt::Generate(float stepValue) {
    // Kept for RotateBones, which has to start from the same depth offset the points were laid
    // with.
    _zOffset = stepValue;
    BeltGenerator* g = _generator.Get();
    if (!g || !start || !end) {
        Log::Error("Belt on '" + gameObject().name + "': " + (g ? "a connector is missing" : "no generator") +
                   ", nothing laid");
        return;
    }
    g->StartGeneration(*start, *end, stepValue, _curve, _curveDistance);
    if (BeltRenderer* dot = _dotRenderer.Get()) dot->UpdatePositions(g->Points());
    OnGenerated();
}

void Belt::OnGenerated() {
    if (BeltRenderer* tight = _tightRenderer.Get()) tight->Disable();
    if (BeltRenderer* dot = _dotRenderer.Get()) {
        BeltParameters* parameters = Parameters();
        dot->SetMaterial(parameters ? parameters->dottenMaterial.Get() : nullptr);
        dot->Enable();
    }
}

void Belt::StartTighten(float duration) {
    StartRoutine(Tighten(_tighten.end));
    OnStartTighten(duration);
}

// The strap is given the points as they are now, and the dotted line goes only when the strap's
// callback arrives. The callback holds a Ref rather than a bare pointer, so a renderer destroyed
// in the meantime is noticed.
void Belt::OnStartTighten(float duration) {
    BeltRenderer* tight = _tightRenderer.Get();
    BeltGenerator* g = _generator.Get();
    if (!tight || !g) return;
    tight->Enable();
    Ref<BeltRenderer> dot = _dotRenderer;
    tight->UpdatePositionsWithInterval(g->UpdatePoints(), duration, [dot] {
        if (BeltRenderer* d = dot.Get()) d->Disable();
    });
}

// Steps the tightening value down at a rate per second, independent of the frame rate. From 1 to
// 0.5 at speed 2 with 0.1 s frames, the points are placed for 1, 0.8 and 0.6; the next value, 0.4,
// ends the loop unplaced. The lines follow the points only while this runs, until the level's end
// turns that on again.
Routine Belt::Tighten(float endValue) {
    StartRoutine(BecomeSolid());
    StartConnect();
    _isNeedToUpdate = true;
    float value = _tighten.start;
    while (value > endValue) {
        RotateBones(value);
        value -= _tighten.speed * Time::deltaTime();
        co_await NextFrame{};
    }
    _isNeedToUpdate = false;
}

Routine Belt::BecomeSolid() {
    // The tightening may start nearer the cargo than the belt was laid, and its first placement
    // is a jump. The points make it as triggers and become solid only once the physics step has
    // carried them there: a kinematic point travels to its new place within one step, and solid
    // it would sweep into the cargo at metres a second and fling it.
    co_await NextPhysicsStep{};
    if (BeltGenerator* g = _generator.Get())
        for (auto& b : g->Bones)
            if (BeltPoint* point = b.Get()) point->EnableCollision();
}

// Places each point by its share of the way: with 40 points, point 10 has f = 0.25, so between x 0
// and x 4 it sits at x 1. Depth starts from the start connector alone and shrinks by curve
// distance × value × curve. Generation uses half the curve distance, so a value of 0.5 gives the
// inner points their laid places, and a larger one pushes them further along the curve.
void Belt::RotateBones(float value) {
    BeltGenerator* g = _generator.Get();
    if (!g || !start || !end) return;
    const Vector3 s = start->transform().position();
    const Vector3 e = end->transform().position();
    const float n = static_cast<float>(g->bonesCount);
    const int count = static_cast<int>(g->Bones.size());
    for (int i = 0; i < count; ++i) {
        BeltPoint* point = g->Bones[i].Get();
        if (!point) continue;
        const float f = static_cast<float>(i) / n;
        const float c = _curve.Evaluate(f);
        point->transform().SetPosition(
            Vector3(s.x + (e.x - s.x) * f, s.y + (e.y - s.y) * f, s.z + _zOffset - _curveDistance * value * c));
    }
}

void Belt::Disconnect() {
    BeltGenerator* g = _generator.Get();
    if (!g || g->Bones.empty()) return;
    BeltParameters* parameters = Parameters();
    // The behaviour is looked up once and shared by all points. If there is none, the points stop
    // looking but have nothing to detach with.
    std::shared_ptr<BeltPointBehaviorBase> behavior = parameters ? parameters->behavior : nullptr;
    for (auto& b : g->Bones)
        if (BeltPoint* point = b.Get()) point->DisableDetectCollision(behavior);
}

// Starts each point's search for a bone. Without a behaviour the points ignore the call.
void Belt::StartConnect() {
    BeltGenerator* g = _generator.Get();
    if (!g || g->Bones.empty()) return;
    BeltParameters* parameters = Parameters();
    std::shared_ptr<BeltPointBehaviorBase> behavior = parameters ? parameters->behavior : nullptr;
    for (auto& b : g->Bones)
        if (BeltPoint* point = b.Get()) point->EnableDetectCollision(behavior);
}

void Belt::Unset() {
    if (BeltGenerator* g = _generator.Get()) g->Clear();
    if (BeltRenderer* tight = _tightRenderer.Get()) tight->Disable();
    SoundPlayer::PlaySoundFx("BeltRemoved");
}

}  // namespace game
