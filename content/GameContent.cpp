#include "content/GameContent.h"

#include "content/CameraContent.h"
#include "content/CargoContent.h"
#include "content/FeedbackContent.h"
#include "content/PopupContent.h"
#include "content/SceneryContent.h"
#include "content/SkinContent.h"
#include "content/StoreContent.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Meshes.h"
#include "engine/scene/SceneComponents.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/CanvasGroup.h"
#include "game/camera/CameraHolder.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraMover.h"
#include "game/camera/CameraStateSwitcher.h"
#include "game/camera/GameView.h"
#include "game/cargo/Layers.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/Generators.h"
#include "game/game_flow/LevelLogic.h"
#include "game/game_flow/ScriptableEventsProvider.h"
#include "game/flight/SkyboxHandler.h"
#include "game/input/InputReaders.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Rigidbody.h"
#include "game/rocket/PlayerPositionAdjuster.h"
#include "game/rocket/Rocket.h"
#include "game/skins/SkinHandlers.h"
#include "game/skins/UnlockManager.h"

namespace content {

using namespace engine;
using namespace game;

namespace {
// The camera's offsets from the rocket: on the pad, and in flight, drawn back above the dial.
constexpr Vector3 kPadFraming{0.f, 3.3f, -9.f};
constexpr Vector3 kFlightFraming{0.f, 2.75f, -12.5f};
constexpr float kCameraFov = 50.f;

std::shared_ptr<Material> Flat(Color c, float emission = 0.f) {
    auto m = std::make_shared<Material>(ShaderKind::Lit);
    m->SetMainColor(c);
    if (emission > 0.f) m->SetColor("_EmissionColor", c * emission);
    return m;
}

GameObject& Part(GameObject& parent, const char* name, Mesh mesh, std::shared_ptr<Material> material, Vector3 pos,
                 Vector3 euler = Vector3{0.f}) {
    GameObject& go = parent.CreateChild(name);
    go.transform().SetLocalPosition(pos);
    go.transform().SetLocalEulerAngles(euler);
    go.Add<MeshFilter>().SetMesh(std::move(mesh));
    go.Add<MeshRenderer>().SetSharedMaterial(std::move(material));
    return go;
}

// The rocket stays on its pad's spot in flight (only its covered distance grows), so the
// clouds go down past it instead: the layer sinks `_parallax` units for every unit climbed.
class CloudLayer : public Behaviour {
public:
    float _parallax = kClimbParallax;
    void OnFirstFrame() override { _start = transform().localPosition(); }
    void OnLateFrame() override {
        transform().SetLocalPosition(_start - Vector3(0.f, SkyboxHandler::CoveredDistance() * _parallax, 0.f));
    }

private:
    Vector3 _start{0.f};
};

// The fog takes the sky's "_FogColor" while the level's sky drives one, so that the ground far
// below fades into the night around it at height instead of into the day's haze; a level whose
// sky names none keeps its fog's colour. Read after the sky's routines have run for the frame.
class FogFollowsSky : public Behaviour {
public:
    static constexpr const char* kProperty = "_FogColor";
    Ref<SkyboxHandler> _sky;

    void OnLateFrame() override {
        RenderSettings& scene = RenderSettings::Current();
        const Material* sky = _sky ? _sky->CurrentMaterial().get() : nullptr;
        if (!scene.fog || !sky || !LevelDrivesFog()) return;
        scene.fogColor = sky->GetColor(kProperty);
    }

private:
    static bool LevelDrivesFog() {
        const LevelInfo* info = LevelLogic::Info();
        if (!info || !info->view.Sky().enabled) return false;
        for (const SkyColorParameters& entry : info->view.Sky().colors)
            if (entry.name == kProperty) return true;
        return false;
    }
};

// A field of still, soft points behind the rocket, nearer than the fog begins. The points are
// laid out by a fixed sequence, and the system is seeded before it is switched on, so the field
// draws nothing from the game's random generator.
RenderComponent& BuildStarField(Scene& scene) {
    GameObject& go = scene.Create("StarField");
    go.SetActive(false);
    auto& ps = go.Add<ParticleSystem>();
    ps.useAutoRandomSeed = false;
    ps.playOnAwake = false;
    ps.looping = false;
    ps.rateOverTime = 0.f;
    ps.castShadows = false;
    go.SetActive(true);
    std::vector<Particle> stars;
    uint32_t h = 0x9e3779b9u;
    auto next = [&h] {
        h = h * 1664525u + 1013904223u;
        return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 260; ++i) {
        Particle p;
        p.position = {-10.f + 20.f * next(), -8.f + 26.f * next(), 10.f + next()};
        p.startSize = 0.05f + 0.1f * next() * next();
        p.startColor = Color(1.f, 1.f, 1.f, 0.6f + 0.4f * next());
        p.startLifetime = p.remainingLifetime = 1e9f;
        stars.push_back(p);
    }
    ps.SetParticles(stars);
    return ps;
}

// Puffs of white spheres off both sides of the rocket's climb, above the pad's view.
void BuildPassingClouds(Scene& scene) {
    GameObject& layer = scene.Create("Clouds");
    layer.Add<CloudLayer>();
    auto white = Flat(Color::Hex(0xf7f9ff), 0.35f);
    const Vector3 clouds[] = {{-4.2f, 11.f, 5.f}, {4.4f, 16.f, 6.f}, {-3.8f, 21.f, 4.f},
                              {4.1f, 26.f, 5.f},  {-4.5f, 31.f, 6.f}, {3.9f, 36.f, 4.f}};
    for (const Vector3& c : clouds) {
        GameObject& cloud = layer.CreateChild("Cloud");
        cloud.transform().SetLocalPosition(c);
        const Vector3 puffs[] = {{0.f, 0.f, 0.f}, {0.9f, -0.2f, 0.2f}, {-0.9f, -0.25f, 0.1f}, {0.3f, 0.45f, -0.1f}};
        const float sizes[] = {1.1f, 0.8f, 0.75f, 0.7f};
        for (int i = 0; i < 4; ++i)
            Part(cloud, "Puff", Meshes::Sphere(sizes[i], 16, 10), white, puffs[i]).Get<MeshRenderer>()->castShadows =
                false;
    }
}

// The sky over the flight: the level's view (its asset's sky and fog, shown by the controller
// when it prepares the level) darkens it with the climb and fades the stars in. Clouds sink
// past the rocket as it goes.
GameView& BuildSky(Scene& scene) {
    GameObject& go = scene.Create("Sky");
    auto& sky = go.Add<SkyboxHandler>();
    sky._starsPlane = &BuildStarField(scene);
    BuildPassingClouds(scene);
    auto& view = go.Add<GameView>();
    view._skyboxHandler = &sky;
    go.Add<FogFollowsSky>()._sky = &sky;
    return view;
}

// A flame's particles blend over what lies behind them rather than adding to it: added light
// turns white on the pale sky of the climb, and the flame must read orange there.
ParticleSystem& FlameParticles(GameObject& go, float rate, float size, MinMaxColor colour, Color end, BlendMode blend) {
    auto& ps = go.Add<ParticleSystem>();
    ps.playOnAwake = false;
    ps.rateOverTime = rate;
    ps.startLifetime = {0.28f, 0.45f};
    ps.startSpeed = {2.6f, 4.f};
    ps.startSize = {size * 0.8f, size};
    ps.startColor = colour;
    ps.shape = EmitShape::Cone;
    ps.shapeAngle = 10.f;
    ps.shapeRadius = 0.16f;
    ps.simulationSpace = SimulationSpace::World;
    ps.sizeOverLifetimeEnabled = true;
    ps.sizeOverLifetime = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.45f);
    ps.colorOverLifetimeEnabled = true;
    ps.colorOverLifetimeEnd = end;
    auto m = std::make_shared<Material>(ShaderKind::Unlit, blend);
    m->texture = Textures::SoftCircle();
    ps.SetSharedMaterial(m);
    return ps;
}

// One flame of the engine: an orange tongue with a yellow heart, and the grey smoke it leaves
// behind. Heart and smoke are child effects, so they play and stop with it.
ParticleSystem& Flame(GameObject& parent, const char* name, Color heart, Color tongue, float rate, float size) {
    GameObject& go = parent.CreateChild(name);
    go.transform().SetLocalPosition({0.f, -0.15f, 0.f});
    go.transform().SetLocalEulerAngles({-90.f, 0.f, 0.f});  // under the upturned bell: the cone opens downwards
    ParticleSystem& flame = FlameParticles(go, rate, size, {tongue, Color::Hex(0xff7a1a)}, Color(1.f, 0.35f, 0.05f, 0.f),
                                           BlendMode::Alpha);
    GameObject& core = go.CreateChild("Heart");
    ParticleSystem& glow = FlameParticles(core, rate * 0.6f, size * 0.6f, {heart, Color::Hex(0xffd23a)},
                                          Color(1.f, 0.6f, 0.1f, 0.f), BlendMode::Alpha);
    glow.startSpeed = {2.f, 3.f};
    glow.startLifetime = {0.15f, 0.25f};
    // The heart and the smoke have seeds of their own: drawing theirs from the shared random
    // sequence would change every later draw of a run (the shakes, the levels' choices) for
    // the sake of a look.
    glow.useAutoRandomSeed = false;
    glow.randomSeed = 0x6ea27u;

    GameObject& smokeObject = go.CreateChild("Smoke");
    smokeObject.transform().SetLocalPosition({0.f, 0.f, 1.1f});  // where the flame thins out
    auto& smoke = smokeObject.Add<ParticleSystem>();
    smoke.playOnAwake = false;
    smoke.useAutoRandomSeed = false;
    smoke.randomSeed = 0x5a0e5u;
    smoke.rateOverTime = rate * 0.25f;
    smoke.startLifetime = {0.9f, 1.4f};
    smoke.startSpeed = {1.2f, 2.2f};
    smoke.startSize = {size * 0.9f, size * 1.4f};
    smoke.startColor = {Color(0.8f, 0.8f, 0.84f, 0.5f), Color(0.92f, 0.92f, 0.94f, 0.4f)};
    smoke.shape = EmitShape::Cone;
    smoke.shapeAngle = 22.f;
    smoke.shapeRadius = 0.2f;
    smoke.simulationSpace = SimulationSpace::World;
    smoke.drag = 0.8f;
    smoke.sizeOverLifetimeEnabled = true;
    smoke.sizeOverLifetime = AnimationCurve::Linear(0.f, 0.6f, 1.f, 2.f);
    smoke.colorOverLifetimeEnabled = true;
    smoke.colorOverLifetimeEnd = Color(1.f, 1.f, 1.f, 0.f);
    auto grey = std::make_shared<Material>(ShaderKind::Unlit, BlendMode::Alpha);
    grey->texture = Textures::SoftCircle();
    smoke.SetSharedMaterial(grey);
    return flame;
}

// A chunky cartoon rocket: a white body and nose with a blue window, an engine bell with
// flames, and the points cargo stands on. Its paint (nose cone, stripes, fins, hull colour) is
// the selected rocket skin's, laid over the white body.
void BuildRocket(GameObject& root) {
    auto white = Flat(Color::Hex(0xf4f6fb)), blue = Flat(Color::Hex(0x3fa9ff), 0.15f), grey = Flat(Color::Hex(0x6b7280)),
         yellow = Flat(Color::Hex(0xffc83d));
    GameObject& body = root.CreateChild("Body");
    Part(body, "Hull", Meshes::Cylinder(0.75f, 3.2f, 32), white, {0.f, 2.0f, 0.f});
    Part(body, "Nose", Meshes::Cone(0.75f, 1.3f, 32), white, {0.f, 4.25f, 0.f});
    // Out in front of any paint on the hull.
    Part(body, "Window", Meshes::Sphere(0.3f, 20, 14), blue, {0.f, 2.9f, -0.64f});
    Part(body, "WindowRim", Meshes::Cylinder(0.34f, 0.1f, 24), yellow, {0.f, 2.9f, -0.76f}, {90.f, 0.f, 0.f});
    DressRocketSkins(body);
    GameObject& engineBell = Part(body, "Engine", Meshes::Cone(0.5f, 0.6f, 24), grey, {0.f, 0.15f, 0.f}, {180.f, 0.f, 0.f});

    auto& rocket = root.Add<Rocket>();
    auto& fuel = root.Add<FuelStorage>();
    // The rocket stays on its axis: the launch site drops away under it and the sky moves on,
    // so the belts and the cargo they hold stay where the player strapped them. A kinematic
    // body, so that the finish can carry it (and a won cargo) away.
    auto& rigidbody = root.Add<Rigidbody>();
    rigidbody.SetIsKinematic(true);
    auto& hull = root.Add<CapsuleCollider>();
    hull.SetCenter({0.f, 2.2f, 0.f});
    hull.SetRadius(0.75f);
    hull.SetHeight(4.4f);
    auto& movement = root.Add<RocketMovement>();
    movement._motion = std::make_shared<FakeMotion>();
    auto& rotation = body.Add<RocketRotation>();
    auto& effects = BuildEngineFlames(engineBell);
    effects._storage = &fuel;
    auto& view = root.Add<RocketView>();
    view._fireEffects = &effects;

    rocket._movement = &movement;
    rocket._rotation = &rotation;
    rocket._fuel = &fuel;
    rocket._view = &view;
    BuildRocketCargoRig(root, rocket);
}
}  // namespace

FuelEffects& BuildEngineFlames(GameObject& bell) {
    GameObject& flames = bell.CreateChild("Flames");
    auto& effects = flames.Add<FuelEffects>();
    effects._fireParticles.push_back({&Flame(flames, "Full", Color::Hex(0xffe45c), Color::Hex(0xff9a1f), 170.f, 0.8f),
                                      &Flame(flames, "Half", Color::Hex(0xffc02e), Color::Hex(0xff6a1f), 90.f, 0.55f)});
    return effects;
}

void RegisterRocketTemplates(Engine& engine) { engine.RegisterTemplate("Rocket", BuildRocket); }

namespace {
// The camera's three ways of holding the rocket, shared by every build of the scene in one
// engine like the game's other configuration.
struct CameraRigStates {
    FollowCameraState placing, flight, stopped;
};
CameraRigStates& RigStates() {
    static PerEngine<CameraRigStates> states;
    CameraRigStates& s = states.Get();
    // On the pad: close, on the pad's framing, glued to the rocket, the cargo large enough to
    // take with a finger.
    s.placing.positionOffset = kPadFraming;
    s.placing.smoothSpeed = 1.f;
    s.placing.transitionTime = 0.f;
    // In flight the minigame's dial covers the lower part of the screen: from the launch the
    // camera draws back and down over a second and a half, so that the rocket and the fire
    // under its nozzle sit above the dial, and it trails the climb by about a third of a second.
    s.flight.positionOffset = kFlightFraming;
    s.flight.smoothSpeed = 0.23f;
    s.flight.transitionTime = 1.5f;
    // At the verdict the camera stays where it is: the fly-away or the fall is seen from there.
    s.stopped.positionOffset = kFlightFraming;
    s.stopped.smoothSpeed = 0.f;
    s.stopped.transitionTime = 0.f;
    for (FollowCameraState* st : {&s.placing, &s.flight, &s.stopped}) st->fov = kCameraFov;
    return s;
}

// The camera rig: its manager follows the level's rocket every physics step (the rocket is a
// body), its states switch at the launch and at the verdict, and every new level starts again
// from the pad's framing.
void BuildCameraRig(Scene& scene, GameObject& follow, GameObject& mainCamera, PreparationState& prep,
                    LevelLogic& levelLogic, GameEventsHolder& events) {
    CameraRigStates& rig = RigStates();
    GameObject& root = scene.Create("CameraRig");
    auto& manager = root.Add<CameraManager>();
    manager._mode = CameraManager::CameraMode::PhysicsBody;
    auto& states = root.Add<CameraStateSwitcher>();
    for (FollowCameraState* st : {&rig.placing, &rig.flight, &rig.stopped}) states._states.emplace_back("", st);
    manager._states = &states;
    manager._mover = &follow.Add<CameraMover>();
    manager._holder = mainCamera.Get<CameraHolder>();

    Ref<CameraManager> managerRef(&manager);
    Ref<CameraStateSwitcher> statesRef(&states);
    Ref<VirtualCamera> vcamRef(follow.Get<VirtualCamera>());
    Ref<LevelLogic> levelRef(&levelLogic);
    prep.onExit.AddPersistentListener([statesRef, &rig] {
        if (statesRef) statesRef->TryToSetState(&rig.flight);
    });
    events.Ended.Subscribe([statesRef, &rig] {
        if (statesRef) statesRef->TryToSetState(&rig.stopped);
    });
    levelLogic.Prepared.Subscribe([managerRef, statesRef, vcamRef, levelRef] {
        if (!managerRef || !statesRef || !vcamRef || !levelRef) return;
        RocketBase* rocket = levelRef->Rocket();
        if (rocket)
            managerRef->SetTarget(&rocket->transform());
        else
            managerRef->ResetTarget();
        statesRef->SetFirstStateInstantly();
        vcamRef->ForceCameraPosition(managerRef->GetTargetPosition() + statesRef->SmoothedPositionOffset(),
                                     vcamRef->transform().rotation());
    });
}

// The desktop keys of a level: Return presses what the screen offers (PLAY, LAUNCH, CONTINUE,
// TRY AGAIN), Space pauses and resumes, the arrows are bound to the camera's turns. Escape is
// the screen's own back. The commands are set here, before the reader's first frame.
void BuildGameKeys(Scene& scene) {
    auto& keys = scene.Create("Keys").Add<KeyInputReader>();
    keys.SetStartGameCommand(std::make_shared<MainButtonCommand>());
    keys.SetPauseResumeCommand(std::make_shared<PauseResumeCommand>());
    keys.RotateLeftCommand = std::make_shared<RotateCommand>(-90.f);
    keys.RotateRightCommand = std::make_shared<RotateCommand>(90.f);
}
}  // namespace

GameObjects BuildGameObjects(Scene& scene) {
    // Sky, light and the launch site.
    RenderSettings& rs = RenderSettings::Current();
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_TopColor", Color::Hex(0x3b8cff));
    sky->SetColor("_HorizonColor", Color::Hex(0xbfe6ff));
    sky->SetColor("_BottomColor", Color::Hex(0xe9f6ff));
    sky->SetColor("_StarColor", Color(1.f, 1.f, 1.f, 0.f));
    rs.skybox = sky;  // the fog comes with each level's view
    rs.ambientSkyColor = Color::Hex(0xb8c6e0);
    rs.ambientGroundColor = Color::Hex(0x8a8070);

    GameObject& sun = scene.Create("Sun");
    sun.transform().SetEulerAngles({50.f, -30.f, 0.f});
    sun.Add<Light>().intensity = 0.6f;

    GameObject& site = scene.Create("LaunchSite");
    site.SetLayer(kDefaultLayer);
    // The ground, the pad and the scenery round them, one variant shown at a time.
    BuildLaunchSiteSceneries(scene, site);

    GameObject& cam = scene.Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition(kPadFraming);
    cam.transform().LookAt({0.f, 1.6f, -1.f});
    auto& camera = cam.Add<Camera>();
    camera.fieldOfView = kCameraFov;
    auto& brain = cam.Add<CameraBrain>();
    brain.defaultBlendTime = kFramingBlendTime;  // into the drag's framing and back
    // The brain places the camera from the follow camera but leaves its field of view to the
    // camera states, which tween it on the main camera. The follow camera has no target of its
    // own: the camera rig moves its object, and the brain looks through it, with its shake.
    GameObject& follow = scene.Create("FollowCamera");
    follow.transform().SetRotation(cam.transform().rotation());
    follow.transform().SetPosition(cam.transform().position());
    auto& vcam = follow.Add<VirtualCamera>();
    vcam.fieldOfView = camera.fieldOfView;

    BuildCargoSceneObjects(scene, {&site, &camera, &vcam});

    // The skins' selections and the unlock progression that the controller's wins feed; made
    // before the level is built, so the looks in its templates find their selection. Their
    // icons are painted with the first game scene, not at start: the boot screen comes sooner.
    RegisterSkinPictures();
    GameObject& skins = scene.Create("Skins");
    skins.Add<PlayerSkinHandler>();
    skins.Add<RocketSkinHandler>();
    skins.Add<UnlockManager>();
    AddStoreHandlers(skins);

    // The game's spine. Subscribers come before the controller, whose first frame starts the
    // first level.
    GameObject& game = scene.Create("Game");
    auto& holder = game.Add<GameEventsHolder>();
    game.Add<ScriptableEventsProvider>();
    GameObject& states = scene.Create("States");
    auto& prep = states.CreateChild("Preparation").Add<PreparationState>();
    auto& flight = states.CreateChild("Flight").Add<FlightState>();
    // The dial takes taps two delays after LAUNCH (the belts tighten for one, the lift-off takes
    // the other): at 1.5 s each a player waits three seconds from the press to the first tap.
    flight._delay = kFlightDelay;
    GameStateTransition toFlight;
    toFlight._nextState = &flight;
    prep._transitions.push_back(toFlight);
    auto& handler = game.Add<GameStateHandler>();
    handler._startingState = &prep;

    GameObject& level = scene.Create("Level");
    auto& levelLogic = level.Add<LevelLogic>();
    auto& rocketGenerator = level.Add<RocketGenerator>();
    levelLogic._rocketGenerator = &rocketGenerator;
    GameView& view = BuildSky(scene);
    BuildCameraRig(scene, follow, cam, prep, levelLogic, holder);
    BuildDragFraming(scene, prep, holder);
    BuildCargoMoods(scene, levelLogic, holder);

    // Keeps the cargo in place around the rocket while it is placed.
    scene.Create("CargoBounds").Add<PlayerPositionAdjuster>();
    WireCargoToLevel(levelLogic, &site);

    auto& logic = game.Add<GameLogic>();
    logic._events = &holder;
    logic._states = &handler;
    logic._view = &view;
    BuildGameKeys(scene);
    return {&prep, &flight};
}

FuelPresenter* BuildFuelGauge(Transform& parent) {
    GameObject& gauge = ui::CreateElement(parent, "Gauge", RectDef::Stretch());
    auto& group = gauge.Add<CanvasGroup>();
    ui::CreateImage(gauge.transform(), "Tube", RectDef::Stretch(), Color::Hex(0x2b2f4a, 0.55f),
                    ui::RoundedSprite(60.f, 0.f, Color(0.f, 0.f, 0.f, 0.25f)));
    Image& fill = ui::CreateImage(gauge.transform(), "Fuel", RectDef::Stretch(16.f), Color::Hex(0xffb021),
                                  ui::RoundedSprite(48.f));
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Vertical;
    fill.fillOrigin = 0;  // from the bottom up
    fill.raycastTarget = false;
    // The label sits on a dark tag of its own: white letters straight on the sky would be lost
    // in its palest blue.
    Image& tag = look::Panel(gauge.transform(), "LabelTag", RectDef::At({0.5f, 0.f}, {0.f, -58.f}, {164.f, 76.f}),
                             look::kHudPill, 38.f);
    tag.raycastTarget = false;
    Text& label = ui::CreateText(tag.transform(), "Label", RectDef::Stretch(), "FUEL", 46.f, Color::White());
    label.raycastTarget = false;

    auto& filler = gauge.Add<TweenedImageFiller>();
    filler.SetFillingImage(&fill);
    auto root = std::make_shared<CanvasGroupRoot>();
    root->_canvasGroup = &group;
    filler._rootProvider = root;
    // The presenter sits on the gauge's place, which stays active: the gauge itself is switched
    // off and on by its root provider, and the presenter's watch must keep running meanwhile.
    auto& presenter = parent.gameObject().Add<FuelPresenter>();
    presenter._filler = &filler;
    return &presenter;
}

}  // namespace content
