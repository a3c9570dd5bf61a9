#include "content/FeedbackContent.h"

#include <cmath>
#include <limits>
#include <vector>

#include "content/HudContent.h"
#include "content/Painter.h"
#include "content/PopupContent.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "game/belts/Belts.h"
#include "game/cargo/Shipment.h"
#include "game/common/GameEventsHolder.h"
#include "game/flight/CloudHandler.h"
#include "game/flight/TargetParticles.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/Progress.h"
#include "game/rocket/Rocket.h"

namespace content {

using namespace engine;
using namespace game;
using namespace look;

namespace {

// ---- the pictures, painted once per engine ----

enum class Picture { Puff, Tear, Heart, Alarm, Spiral };

std::shared_ptr<Texture> Paint(Picture picture) {
    return PaintedWhenShown(128, 128, "Mood", [=](Painter& p) {
        const Vector2 c{64, 64};
        switch (picture) {
            case Picture::Puff:  // a white puff with a soft grey rim, so it reads on the palest sky
                p.Fill([&](Vector2 q) { return Circle(q, c, 60); }, Color::Hex(0xc9d3e6));
                p.Fill([&](Vector2 q) { return Circle(q, c + Vector2{-3, 4}, 54); }, Color::White());
                break;
            case Picture::Tear:  // a drop, round below and pointed above
                p.Fill([&](Vector2 q) { return std::min(Circle(q, {64, 46}, 34), Convex(q, {{31, 54}, {97, 54}, {64, 118}})); },
                       Color::Hex(0x2f7fe0));
                p.Fill([&](Vector2 q) { return Circle(q, {52, 44}, 10); }, Color::Hex(0xbfe0ff));
                break;
            case Picture::Heart:
                p.Fill(
                    [&](Vector2 q) {
                        return std::min({Circle(q, {44, 78}, 28), Circle(q, {84, 78}, 28),
                                         Convex(q, {{64, 10}, {110, 66}, {64, 84}, {18, 66}})});
                    },
                    Color::Hex(0xff4d6d));
                p.Fill([&](Vector2 q) { return Circle(q, {40, 86}, 8); }, Color::Hex(0xffc2cf));
                break;
            case Picture::Alarm:  // "!" on an amber disc
                p.Fill([&](Vector2 q) { return Circle(q, c, 58); }, Color::Hex(0xffb21f));
                p.Fill([&](Vector2 q) { return Box(q, {64, 78}, {9, 28}, 8); }, Color::White());
                p.Fill([&](Vector2 q) { return Circle(q, {64, 30}, 10); }, Color::White());
                break;
            case Picture::Spiral:  // a dizzy swirl, turning as it shows
                p.Fill(
                    [&](Vector2 q) {
                        const Vector2 d = q - c;
                        const float r = glm::length(d);
                        float a = std::atan2(d.y, d.x);
                        if (a < 0.f) a += 2.f * Mathf::PI;
                        // The distance to the nearest turn of r = 7 + 7 a (three turns).
                        float best = std::numeric_limits<float>::max();
                        for (int turn = 0; turn < 3; ++turn) {
                            const float along = 7.f + 7.f * (a + 2.f * Mathf::PI * static_cast<float>(turn));
                            best = std::min(best, std::fabs(r - along));
                        }
                        return std::max(best - 5.f, r - 58.f);
                    },
                    Color::Hex(0x8f6bff));
                break;
        }
    });
}

std::shared_ptr<Material> PictureMaterial(Picture picture) {
    return MadeOnce(picture, [picture] {
        auto m = std::make_shared<Material>(ShaderKind::Unlit, BlendMode::Alpha);
        m->texture = Paint(picture);
        return m;
    });
}

// A still effect that never draws from the game's random sequence (the clouds would change
// the levels' later choices otherwise).
ParticleSystem& Effect(GameObject& go, uint32_t seed) {
    auto& ps = go.Add<ParticleSystem>();
    ps.useAutoRandomSeed = false;
    ps.randomSeed = seed;
    ps.playOnAwake = false;
    ps.looping = false;
    ps.rateOverTime = 0.f;
    ps.castShadows = false;
    ps.simulationSpace = SimulationSpace::Local;
    ps.shape = EmitShape::Point;
    ps.startSpeed = 0.f;
    return ps;
}

// Grows in, stays, and shrinks away at the end of its life.
AnimationCurve PopInAndOut() {
    AnimationCurve curve;
    curve.AddKey(0.f, 0.f);
    curve.AddKey(0.03f, 1.f);
    curve.AddKey(0.9f, 1.f);
    curve.AddKey(1.f, 0.f);
    return curve;
}

// One symbol of the cloud, in front of its puffs (the camera looks along +z).
ParticleSystem& Symbol(GameObject& cloud, const char* name, Picture picture, float size, uint32_t seed) {
    GameObject& go = cloud.CreateChild(name);
    go.transform().SetLocalPosition({0.f, 0.03f, -0.3f});
    ParticleSystem& ps = Effect(go, seed);
    ps.duration = CloudHandler::kLifetime - 0.3f;
    ps.startLifetime = CloudHandler::kLifetime - 0.3f;
    ps.startSize = size;
    ps.bursts = {{0.f, 1}};
    ps.sizeOverLifetimeEnabled = true;
    ps.sizeOverLifetime = PopInAndOut();
    ps.SetSharedMaterial(PictureMaterial(picture));
    go.SetActive(false);  // the cloud's handler switches on the one it shows
    return ps;
}

// The cloud's original: a puff of seven soft balls and a symbol for each mood.
GameObject& BuildCloudOriginal(Scene& scene) {
    GameObject& root = scene.Create("EmoCloud");
    root.SetActive(false);
    auto& cloud = root.Add<CloudHandler>();

    GameObject& puffObject = root.CreateChild("Puff");
    ParticleSystem& puff = Effect(puffObject, 0xc10d5u);
    puff.duration = CloudHandler::kLifetime - 0.2f;
    puff.startLifetime = CloudHandler::kLifetime - 0.2f;
    puff.shape = EmitShape::Sphere;
    puff.shapeRadius = 0.2f;
    puff.startSpeed = 0.03f;
    puff.drag = 2.f;
    puff.startSize = {0.34f, 0.46f};
    puff.bursts = {{0.f, 7}};
    puff.sizeOverLifetimeEnabled = true;
    puff.sizeOverLifetime = PopInAndOut();
    puff.SetSharedMaterial(PictureMaterial(Picture::Puff));
    cloud.mainParticle = &puff;

    ParticleSystem& tears = Symbol(root, "Cry", Picture::Tear, 0.2f, 0x7ea25u);
    // Crying is a little rain from the cloud.
    tears.bursts.clear();
    tears.rateOverTime = 7.f;
    tears.startLifetime = 0.7f;
    tears.gravityModifier = 0.06f;
    tears.shape = EmitShape::Sphere;
    tears.shapeRadius = 0.16f;
    tears.transform().SetLocalPosition({0.f, -0.2f, -0.3f});
    ParticleSystem& spiral = Symbol(root, "Falling", Picture::Spiral, 0.42f, 0xd122au);
    spiral.startAngularVelocity = 240.f;
    cloud.emotions = {{&tears, EmoType::Cry},
                      {&Symbol(root, "Happy", Picture::Heart, 0.42f, 0x4ea47u), EmoType::Happy},
                      {&spiral, EmoType::Falling},
                      {&Symbol(root, "Scared", Picture::Alarm, 0.42f, 0x5ca3eu), EmoType::Scared}};
    return root;
}

// Keeps a cloud over its passenger's head, upright whatever the head does; left where it was
// once the passenger is gone.
class FloatAbove : public Behaviour {
public:
    Ref<Transform> _target;
    void OnLateFrame() override {
        if (_target) transform().SetPosition(_target->position() + Vector3{0.f, kCloudAboveHead, 0.f});
    }
};

// A passenger's head bone, or null for cargo without a face (a crate).
Transform* HeadOf(const ShipmentBase& shipment) {
    const RagdollHandler* ragdoll = shipment.Ragdoll();
    if (!ragdoll) return nullptr;
    for (const Ref<Bone>& bone : ragdoll->Bones())
        if (bone && bone->Physics() && bone->Physics()->ragdollType == BoneType::Head) return &bone->transform();
    return nullptr;
}

std::vector<Transform*> Heads() {
    std::vector<Transform*> heads;
    if (ShipmentHandler* cargo = ShipmentHandler::Instance)
        for (const Ref<ShipmentBase>& s : cargo->Shipments)
            if (s)
                if (Transform* head = HeadOf(*s)) heads.push_back(head);
    return heads;
}

class CargoMoods : public Behaviour {
public:
    Ref<GameObject> _original;
    Ref<LevelLogic> _level;
    Ref<GameEventsHolder> _events;

    // Called by the scene's builder once the fields are set, before the controller's first
    // frame prepares the first level.
    void Bind() {
        if (_level)
            _subs.Add(_level->Prepared.Subscribe([this] { WatchBelts(); }));
        if (!_events) return;
        _subs.Add(_events->Preparing.Subscribe([this] { ClearClouds(); }));
        _subs.Add(_events->Victory.Subscribe([this] {
            for (Transform* head : Heads()) Show(*head, EmoType::Happy);
        }));
        _subs.Add(_events->Defeat.Subscribe([this] {
            const bool dry = GameLogic::Instance && GameLogic::Instance->LastFailCause() == FailCause::Fuel;
            for (Transform* head : Heads()) Show(*head, dry ? EmoType::Cry : EmoType::Falling);
        }));
    }
    void OnDestroy() override {
        _subs.Clear();
        _belts.Disconnect();
    }

private:
    void WatchBelts() {
        _belts.Disconnect();
        RocketBase* rocket = _level ? _level->Rocket() : nullptr;
        if (BeltsHandler* belts = rocket ? rocket->Belts() : nullptr)
            _belts = belts->BeltRemoved.Subscribe([this](Belt& belt) { OnBeltRemoved(belt); });
    }
    // The passenger the belt held nearest its head takes fright.
    void OnBeltRemoved(const Belt& belt) {
        if (!belt.start || !belt.end) return;
        const float y = (belt.start->transform().position().y + belt.end->transform().position().y) * 0.5f;
        Transform* nearest = nullptr;
        for (Transform* head : Heads())
            if (!nearest || std::fabs(head->position().y - y) < std::fabs(nearest->position().y - y)) nearest = head;
        if (nearest) Show(*nearest, EmoType::Scared);
    }
    void Show(Transform& head, EmoType mood) {
        if (!_original) return;
        GameObject* cloud = Instantiate(*_original);
        if (!cloud) return;
        cloud->name = "EmoCloud";
        cloud->Add<FloatAbove>()._target = &head;
        cloud->transform().SetPosition(head.position() + Vector3{0.f, kCloudAboveHead, 0.f});
        cloud->SetActive(true);
        if (auto* handler = cloud->Get<CloudHandler>()) handler->Initialize(mood);
        _clouds.emplace_back(cloud);
    }
    void ClearClouds() {
        for (Ref<GameObject>& cloud : _clouds)
            if (cloud) Destroy(cloud.Get());
        _clouds.clear();
    }

    SubscriptionBag _subs;
    Connection _belts;
    std::vector<Ref<GameObject>> _clouds;
};

// ---- the coins ----

class RewardCoins : public Behaviour {
public:
    Ref<Camera> _camera;
    Ref<ParticleSystem> _burst;
    Ref<Transform> _landing;  // under the camera: where the counter is on the screen
    Ref<GameObject> _counter;
    float _depth = 2.5f;       // how far in front of the camera the coins fly
    Vector2 _from{540.f, 1250.f};  // design pixels: mid-screen, over the next popup's card

    void OnFirstFrame() override {
        if (GameEventsHolder* events = LevelState::Events())
            _subs.Add(events->Victory.Subscribe([this] {
                _armed = true;
                _coins = Economy::CoinsCount();
            }));
    }
    void OnDestroy() override { _subs.Clear(); }
    void OnLateFrame() override {
        if (!_armed || Economy::CoinsCount() <= _coins) return;
        _armed = false;
        Fly();
    }

private:
    // A screen point (pixels) at the coins' depth, in the camera's own space.
    Vector3 UnderCamera(Vector2 screen) const {
        return _camera->transform().InverseTransformPoint(_camera->ScreenToWorldPoint({screen.x, screen.y, _depth}));
    }
    void Fly() {
        if (!_camera || !_burst || !_landing || !_counter) return;
        const Canvas* canvas = Canvas::Of(*_counter);
        std::optional<Vector2> at = canvas ? canvas->LocalToScreen(_counter->transform()) : std::nullopt;
        if (!at) return;
        const float scale = static_cast<float>(Screen::height()) / static_cast<float>(Screen::kDesignHeight);
        _landing->SetLocalPosition(UnderCamera(*at));
        _burst->transform().SetLocalPosition(UnderCamera(_from * scale));
        _burst->Play();
    }

    SubscriptionBag _subs;
    bool _armed = false;
    double _coins = 0.0;
};

}  // namespace

void BuildCargoMoods(Scene& scene, LevelLogic& level, GameEventsHolder& events) {
    GameObject& original = BuildCloudOriginal(scene);
    auto& moods = scene.Create("CargoMoods").Add<CargoMoods>();
    moods._original = &original;
    moods._level = &level;
    moods._events = &events;
    moods.Bind();
}

void BuildRewardCoins(Scene& scene, Camera& camera, GameObject& counter) {
    (void)scene;  // made under the camera, which belongs to the scene being built
    GameObject& go = camera.gameObject().CreateChild("RewardCoins");
    auto& coins = go.Add<RewardCoins>();
    GameObject& landing = go.CreateChild("Landing");
    GameObject& burstObject = go.CreateChild("Burst");
    ParticleSystem& burst = Effect(burstObject, 0xc0175u);
    burst.duration = 1.6f;  // longer than any coin lives: they are drawn in only while it plays
    burst.startLifetime = {1.05f, 1.4f};
    burst.startSpeed = {0.5f, 1.1f};
    burst.drag = 1.5f;
    burst.shape = EmitShape::Sphere;
    burst.shapeRadius = 0.04f;
    burst.startSize = {0.085f, 0.11f};
    burst.bursts = {{0.f, kRewardCoinCount}};
    auto material = std::make_shared<Material>(ShaderKind::Unlit, BlendMode::Alpha);
    material->texture = Icon(IconKind::Coin)->texture;
    burst.SetSharedMaterial(material);
    auto& pull = go.Add<TargetParticles>();
    pull._effect = &burst;
    pull._delay = 0.25f;
    pull.SetTarget(&landing.transform());
    coins._camera = &camera;
    coins._burst = &burst;
    coins._landing = &landing.transform();
    coins._counter = &counter;
}

bool BindRewardCoins(Scene& scene, const ScreenInterface& hud) {
    GameObject* cameraObject = scene.Find("Main Camera");
    Camera* camera = cameraObject ? cameraObject->Get<Camera>() : nullptr;
    Transform* pill = hud.coinsText ? hud.coinsText->transform().parent() : nullptr;
    GameObject* coin = pill ? pill->gameObject().Find("Coin") : nullptr;
    if (!camera || !coin) return false;
    BuildRewardCoins(scene, *camera, *coin);
    return true;
}

}  // namespace content
