#include "content/CargoContent.h"

#include <string>

#include "content/CargoLooks.h"
#include "content/GameContent.h"
#include "content/PhysicsTemplates.h"
#include "content/SkinContent.h"
#include "engine/assets/Resources.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/components/PhysicsComponents.h"
#include "engine/render/Meshes.h"
#include "engine/scene/SceneComponents.h"
#include "game/belts/BeltConnector.h"
#include "game/belts/BeltGenerator.h"
#include "game/belts/BeltPoint.h"
#include "game/belts/BeltRenderer.h"
#include "game/belts/Belts.h"
#include "game/camera/CameraHolder.h"
#include "game/cargo/Drag.h"
#include "game/cargo/Layers.h"
#include "game/cargo/Shipment.h"
#include "game/cargo/SoftBody.h"
#include "game/cargo/Triggers.h"
#include "game/flight/FlightEnd.h"
#include "game/flight/Gravity.h"
#include "game/flight/Ground.h"
#include "game/flight/Shake.h"
#include "game/game_flow/Generators.h"
#include "game/game_flow/LevelLogic.h"
#include "game/input/TouchHandlers.h"
#include "game/rocket/Rocket.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

template <class T>
AssetRef<T> LoadAsset(const std::string& path) {
    T* asset = Resources::Load<T>(path);
    if (!asset) Log::Error("cargo content: the asset '" + path + "' is missing or of another kind");
    return AssetRef<T>(path, asset);
}

struct CargoAssets {
    const char* drag;     // ragdoll parameters while the cargo is placed
    const char* fly;      // and in flight
    const char* springs;  // mover and stopper
    const char* shake;
};
constexpr CargoAssets kPassengerAssets{"Cargo/PassengerDrag", "Cargo/PassengerFly", "Cargo/PassengerDragSprings",
                                       "Cargo/PassengerShake"};
constexpr CargoAssets kCrateAssets{"Cargo/CrateDrag", "Cargo/CrateFly", "Cargo/CrateDragSprings", "Cargo/CrateShake"};

// A bone of the cargo: on the cargo layer (the belts' rays look for it), frozen until a finger
// or the flight wakes it.
void MakeBone(GameObject& go, BoneType type) {
    go.SetLayer(kCargoLayer);
    if (auto* rb = go.Get<Rigidbody>()) rb->SetIsKinematic(true);
    auto& physics = go.Add<BonePhysics>();
    physics.ragdollType = type;
    physics.Reset();
    go.Add<Bone>().Reset();
}

// A touchable handle on a bone: a trigger sphere the touch ray can find while the cargo is
// placed (its object is switched on only then), pulling the bone at `at` (bone space).
void AddDragHandle(GameObject& bone, const char* name, const Vector3& at, float radius, bool spine) {
    GameObject& anchor = bone.CreateChild(std::string(name) + "Anchor");
    anchor.transform().SetLocalPosition(at);
    GameObject& handle = bone.CreateChild(name);
    handle.transform().SetLocalPosition(at);
    handle.SetLayer(kDragLayer);
    auto& sphere = handle.Add<SphereCollider>();
    sphere.SetRadius(radius);
    sphere.SetIsTrigger(true);
    auto& element = handle.Add<DragElement>();
    element.IsSpine = spine;
    element.DragObject = bone.Get<Bone>();
    element.ConnectedAnchor = &anchor.transform();
    handle.SetActive(false);
}

// The shipment's behaviours on its root (the pelvis or the crate's box, which carries the body
// and collider the game-over volume looks for).
void MakeShipment(GameObject& root, const CargoAssets& assets) {
    root.tag = "Player";
    auto& provider = root.Add<RagdollParametersProvider>();
    provider._defaultParameters = LoadAsset<RagdollParameters>(assets.drag);
    provider._flyParameters = LoadAsset<RagdollParameters>(assets.fly);
    provider._dragParameters = LoadAsset<DragParameters>(assets.springs);
    provider._shakeParameters = LoadAsset<ShakeParameters>(assets.shake);
    auto& ragdoll = root.Add<RagdollHandler>();
    ragdoll._mainBody = root.Get<Rigidbody>();
    ragdoll._parameters = &provider;
    ragdoll.Reset();
    auto& drag = root.Add<DragRigidHandler>();
    drag._ragdoll = &ragdoll;
    drag._parametersProvider = &provider;
    auto& shipment = root.Add<Shipment>();
    shipment.ragdollHandler = &ragdoll;
    shipment.logicElements.push_back(&drag);
}

void BuildPassenger(GameObject& root, int look) {
    BuildHumanoidRagdoll(root);
    const auto& looks = PassengerLooks();
    DressPassengerSkins(root, looks[size_t(look) % looks.size()]);
    for (int i = 0; i < kRagdollBoneCount; ++i)
        if (GameObject* bone = FindRagdollBone(root, i)) MakeBone(*bone, static_cast<BoneType>(i));
    // Hands, feet, the chest and the head can be grabbed. Bone objects sit at their joints, so
    // the far end of a limb is below its origin.
    struct Handle {
        BoneType bone;
        const char* name;
        Vector3 at;
        float radius;
        bool spine;
    };
    const Handle handles[] = {
        {BoneType::LeftElbow, "LeftHand", {0.f, -0.22f, 0.f}, 0.11f, false},
        {BoneType::RightElbow, "RightHand", {0.f, -0.22f, 0.f}, 0.11f, false},
        {BoneType::LeftKnee, "LeftLeg", {0.f, -0.2f, 0.f}, 0.1f, false},
        {BoneType::RightKnee, "RightLeg", {0.f, -0.2f, 0.f}, 0.1f, false},
        {BoneType::MiddleSpine, "Chest", {0.f, 0.14f, 0.f}, 0.14f, true},
        {BoneType::Head, "HeadTop", {0.f, 0.12f, 0.f}, 0.13f, false},
    };
    for (const Handle& h : handles)
        if (GameObject* bone = FindRagdollBone(root, static_cast<int>(h.bone)))
            AddDragHandle(*bone, h.name, h.at, h.radius, h.spine);
    MakeShipment(root, kPassengerAssets);
}

// A crate stands on the shelf under its place, as a passenger does (the place is at a
// passenger's hips, 0.715 above the feet), and is tall enough for the hip belt to cross it.
constexpr float kPlaceAboveFeet = 0.715f;
// Its front is where a passenger's is, 0.08 in front of the place: the tightened belts come to
// rest just in front of that, and a crate reaching further out would have them end inside it.
// The front is +z, the way a passenger faces.
constexpr float kFrontBeforePlace = 0.08f;

void BuildCargoCrate(GameObject& root, const Vector3& size, int variant) {
    BuildCrateOfSize(root, size.x, variant);
    const Vector3 centre{0.f, size.y * 0.5f + 0.01f - kPlaceAboveFeet, kFrontBeforePlace - size.z * 0.5f};
    if (auto* box = root.Get<BoxCollider>()) {
        box->SetSize(size);
        box->SetCenter(centre);
    }
    if (Transform* look = root.transform().Find("Look")) {
        look->SetLocalPosition(centre);
        look->SetLocalScale({1.f, size.y / size.x, size.z / size.x});
    }
    MakeBone(root, BoneType::Pelvis);
    AddDragHandle(root, "Grip", centre, size.x * 0.7f, true);
    MakeShipment(root, kCrateAssets);
}

// A point of a belt: a small solid bead once the belt is fastened, moved by its belt, casting
// its ray at the cargo's bones.
void BuildBeltPoint(GameObject& root) {
    root.SetLayer(kBeltLayer);
    auto& rb = root.Add<Rigidbody>();
    rb.SetMass(0.05f);
    rb.SetIsKinematic(true);
    rb.SetUseGravity(false);
    auto& sphere = root.Add<SphereCollider>();
    sphere.SetRadius(0.035f);
    // A strap grips what it presses on. With the cargo's own 0.6 a body leaning sideways in flight
    // slid along the beads a few centimetres a second, its feet dragged across the shelf, until
    // the lean was 18 cm off.
    PhysicsMaterial grip;
    grip.friction = 1.f;
    grip.frictionCombine = CombineMode::Maximum;
    sphere.SetMaterial(grip);
    auto& point = root.Add<BeltPoint>();
    point._rigidbody = &rb;
    point._collider = &sphere;
    point._playerMask = kBeltRayMask;
}

std::shared_ptr<Material> Flat(Color c) {
    auto m = std::make_shared<Material>(ShaderKind::Lit);
    m->SetMainColor(c);
    return m;
}

// A crate with a pennant on a rubbery stalk at its back: the stalk lags behind every jolt the
// crate takes and springs back, so a player sees how hard the cargo is shaken.
void BuildFlagCrate(GameObject& root) {
    const Vector3 size{0.5f, 0.82f, 0.26f};
    BuildCargoCrate(root, size, 1);
    const float top = size.y + 0.01f - kPlaceAboveFeet;
    GameObject& stalk = root.CreateChild("Pennant");
    stalk.transform().SetLocalPosition({0.16f, top, kFrontBeforePlace + 0.04f - size.z});
    auto pole = Flat(Color::Hex(0x4b5563)), cloth = Flat(Color::Hex(0xff4d5a));
    GameObject& stick = stalk.CreateChild("Pole");
    stick.transform().SetLocalPosition({0.f, 0.17f, 0.f});
    stick.Add<MeshFilter>().SetMesh(Meshes::Cylinder(0.012f, 0.34f, 8));
    stick.Add<MeshRenderer>().SetSharedMaterial(pole);
    GameObject& flag = stalk.CreateChild("Flag");
    flag.transform().SetLocalPosition({0.08f, 0.28f, 0.f});
    flag.Add<MeshFilter>().SetMesh(Meshes::Box({0.15f, 0.1f, 0.01f}));
    flag.Add<MeshRenderer>().SetSharedMaterial(cloth);
    auto& rubber = stalk.Add<RubberEffect>();
    rubber.bounceFactor = 8.f;
    rubber.wobbleFactor = 5.f;
    rubber.maxTranslation = 0.06f;
    rubber.maxRotationDegrees = 25.f;
}

GameObject& Shelf(GameObject& rocket, const char* name, const Vector3& centre, const Vector3& size,
                  const std::shared_ptr<Material>& material) {
    GameObject& go = rocket.CreateChild(name);
    go.SetLayer(kRocketLayer);
    go.transform().SetLocalPosition(centre);
    go.Add<BoxCollider>().SetSize(size);
    GameObject& look = go.CreateChild("Look");
    look.Add<MeshFilter>().SetMesh(Meshes::Box(size));
    look.Add<MeshRenderer>().SetSharedMaterial(material);
    return go;
}

BeltConnector& Connector(GameObject& rocket, const std::string& name, const Vector3& at, const Color& strap) {
    GameObject& go = rocket.CreateChild(name);
    go.SetLayer(kRocketLayer);
    go.transform().SetLocalPosition(at);
    go.Add<BoxCollider>().SetSize({0.08f, 0.16f, 0.08f});
    auto& connector = go.Add<BeltConnector>();
    connector.rotator = &DressBeltConnector(go, strap);
    auto& physics = go.Add<BeltConnectorPhysics>();
    physics.Reset();
    connector._physics = &physics;
    return connector;
}

BeltRenderer& Line(GameObject& belt, const char* name, float width, LineTextureMode mode) {
    GameObject& holder = belt.CreateChild(name);
    auto& renderer = holder.Add<BeltRenderer>();
    GameObject& line = holder.CreateChild("Line");
    auto& lr = line.Add<LineRenderer>();
    lr.startWidth = lr.endWidth = width;
    lr.textureMode = mode;
    renderer._renderer = &lr;
    return renderer;
}

// The bulge of a belt along its length: none at the buckles, deepest in the middle.
AnimationCurve BeltCurve() { return AnimationCurve{{0.f, 0.f, 0.f, 3.2f}, {0.5f, 1.f, 0.f, 0.f}, {1.f, 0.f, -3.2f, 0.f}}; }

}  // namespace

void RegisterCargoTemplates(Engine& engine) {
    RegisterBeltMaterials();
    for (int i = 0; i < static_cast<int>(kPassengerTemplates.size()); ++i)
        engine.RegisterTemplate(kPassengerTemplates[size_t(i)], [i](GameObject& root) { BuildPassenger(root, i); });
    // No deeper than the room between the belts and the hull.
    const Vector3 crateSizes[] = {{0.42f, 0.76f, 0.26f}, {0.5f, 0.82f, 0.26f}, {0.6f, 0.9f, 0.26f}};
    for (int i = 0; i < static_cast<int>(kCrateTemplates.size()); ++i) {
        const Vector3 size = crateSizes[i];
        engine.RegisterTemplate(kCrateTemplates[size_t(i)], [size, i](GameObject& root) { BuildCargoCrate(root, size, i); });
    }
    engine.RegisterTemplate(kFlagCrateTemplate, BuildFlagCrate);
    engine.RegisterTemplate(kBeltPointTemplate, BuildBeltPoint);
}

void BuildRocketCargoRig(GameObject& root, Rocket& rocket) {
    // Two shelves in front of the hull: three places below, two above. The cargo stands on
    // them with its hips at the placement points.
    auto wood = Flat(Color::Hex(0xd9a066)), rail = Flat(Color::Hex(0x8a93a6));
    Shelf(root, "LowerShelf", {0.f, 1.175f, -1.02f}, {2.3f, 0.12f, 0.62f}, wood);
    // The upper shelf is thinner, its top where it was: the heads of the cargo below stay clear
    // of it.
    Shelf(root, "UpperShelf", {0.f, 2.595f, -1.02f}, {1.5f, 0.08f, 0.62f}, wood);
    // A lip just in front of the toes, and a rail at knee height just in front of the cargo (the
    // belts' line): pressed or jolted forwards, feet catch on the lip and shins on the rail after
    // centimetres instead of sliding a hand's width first.
    Shelf(root, "LowerLip", {0.f, 1.275f, -1.145f}, {2.3f, 0.08f, 0.06f}, rail);
    Shelf(root, "UpperLip", {0.f, 2.675f, -1.145f}, {1.5f, 0.08f, 0.06f}, rail);
    Shelf(root, "LowerRail", {0.f, 1.53f, -1.11f}, {2.3f, 0.05f, 0.05f}, rail);
    Shelf(root, "UpperRail", {0.f, 2.93f, -1.11f}, {1.5f, 0.05f, 0.05f}, rail);
    for (float x : {-1.15f, 1.15f}) {
        GameObject& post = root.CreateChild("Rail");
        post.transform().SetLocalPosition({x, 2.35f, -0.95f});
        post.Add<MeshFilter>().SetMesh(Meshes::Cylinder(0.035f, 2.4f, 12));
        post.Add<MeshRenderer>().SetSharedMaterial(rail);
    }

    auto& points = root.Add<PlacementPointProvider>();
    const Vector3 places[kRocketCargoPlaces] = {
        {0.f, 1.96f, -1.f}, {-0.64f, 1.96f, -1.f}, {0.64f, 1.96f, -1.f}, {-0.33f, 3.36f, -1.f}, {0.33f, 3.36f, -1.f}};
    for (int i = 0; i < kRocketCargoPlaces; ++i) {
        GameObject& p = root.CreateChild(i == 0 ? std::string("MainPoint") : "Point" + std::to_string(i));
        p.transform().SetLocalPosition(places[i]);
        if (i == 0) points._mainPoint = &p.transform();
        else points._additionalPoints.push_back(&p.transform());
    }
    rocket._points = &points;

    // Four belts, two across each shelf: over the hips and over the chest of whoever stands
    // there. Gravity in flight pulls the cargo forwards, into them.
    struct BeltDef {
        float y;
        float halfWidth;
    };
    const BeltDef belts[] = {{1.95f, 1.12f}, {2.2f, 1.12f}, {3.35f, 0.78f}, {3.6f, 0.78f}};
    auto& handler = root.Add<BeltsHandler>();
    int k = 0;
    for (const BeltDef& b : belts) {
        const std::string n = std::to_string(k + 1);
        const Color strap = BeltColor(kBeltMaterialNames[k % 4]);
        // Each belt is laid 0.1 further out than the one before; its buckles sit as much further
        // back, so that every tightened belt comes to rest just in front of the cargo.
        const float z = -1.12f + 0.1f * static_cast<float>(k);
        BeltConnector& start = Connector(root, "BeltStart" + n, {-b.halfWidth, b.y, z}, strap);
        BeltConnector& end = Connector(root, "BeltEnd" + n, {b.halfWidth, b.y, z}, strap);
        GameObject& go = root.CreateChild("Belt" + n);
        auto& generator = go.Add<BeltGenerator>();
        generator._pointTemplate = kBeltPointTemplate;
        generator._accuracy = 0.1f;
        auto& belt = go.Add<Belt>();
        belt.start = &start;
        belt.end = &end;
        belt._generator = &generator;
        belt._dotRenderer = &Line(go, "Dotted", kBeltDottedWidth, LineTextureMode::Tile);
        belt._tightRenderer = &Line(go, "Tight", kBeltStrapWidth, LineTextureMode::Tile);
        belt._curve = BeltCurve();
        belt._curveDistance = 0.5f;
        belt._tighten.speed = 0.15f;
        belt._tighten.start = 0.2f;
        belt._tighten.end = 0.02f;
        handler._belts.push_back(&belt);
        handler._beltEndPoints.push_back(&end);
        ++k;
    }
    rocket._belts = &handler;
    // At the verdict the camera stands still and the rocket leaves the frame upwards at the
    // climb's pace, out of sight before the win's popup.
    auto& finish = root.Add<RocketFlyAway>();
    finish._speedFactor = kClimbParallax;
    rocket._finish = &finish;
}

void SetCargoLayerCollisions() {
    for (int layer = 0; layer < 32; ++layer) {
        // Belt points push only the cargo; drag handles and the game-over volume are found by
        // rays and triggers, never pushed.
        if (layer != kCargoLayer) Physics::IgnoreLayerCollision(kBeltLayer, layer);
        Physics::IgnoreLayerCollision(kDragLayer, layer);
        if (layer != kCargoLayer) Physics::IgnoreLayerCollision(kTriggerLayer, layer);
    }
}

void WireCargoToLevel(LevelLogic& level, GameObject* ground) {
    level._shipmentGenerator = &level.gameObject().Add<ShipmentGenerator>();
    if (ground) level._ground = ground->Get<GroundMover>();
}

void BuildCargoSceneObjects(Scene& scene, const CargoSceneParts& parts) {
    SetCargoLayerCollisions();

    // The launch site: a kinematic slab the rocket stands on, which drops away after the
    // launch and comes back for the next level; fallen cargo is left with it.
    GameObject* site = parts.ground;
    if (site) {
        auto& rb = site->Add<Rigidbody>();
        rb.SetIsKinematic(true);
        GameObject& slab = site->CreateChild("Slab");
        slab.transform().SetLocalPosition({0.f, -0.25f, 0.f});
        slab.Add<BoxCollider>().SetSize({120.f, 0.4f, 120.f});
        auto& tracker = slab.Add<CollisionTracker>();
        auto& ground = site->Add<Ground>();
        ground._root = &site->transform();
        ground._tracker = &tracker;
        site->Add<GroundMover>();
    }

    // Whatever falls off the rocket in flight ends in here, well under the launch site.
    GameObject& volume = scene.Create("GameOverVolume");
    volume.SetLayer(kTriggerLayer);
    volume.transform().SetPosition({0.f, -26.f, 0.f});
    auto& box = volume.Add<BoxCollider>();
    box.SetSize({400.f, 40.f, 400.f});
    box.SetIsTrigger(true);
    volume.Add<GameOverTrigger>();

    GameObject& cargo = scene.Create("Cargo");
    auto& shipments = cargo.Add<ShipmentHandler>();
    if (site) shipments._ground = &site->transform();

    auto& touch = scene.Create("Touch").Add<TouchHandlersUpdater>();
    touch.handlers.front().touchMask = kTouchMask;
    touch.handlers.front().touchType = CurrentTouchType::DragElement;
    if (parts.mainCamera) parts.mainCamera->gameObject().Add<CameraHolder>()._mainCamera = parts.mainCamera;

    scene.Create("Gravity").Add<GravityChanger>();
    auto& shaker = scene.Create("Shaker").Add<MainShaker>();
    if (VirtualCamera* vcam = parts.followCamera) {
        vcam->noise.enabled = true;
        vcam->noise.amplitudeGain = 0.f;  // calm until the launch
        vcam->noise.positionAmplitude = {0.05f, 0.05f, 0.f};
        vcam->noise.rotationAmplitude = {0.35f, 0.35f, 0.25f};
        vcam->noise.frequency = 2.2f;
        shaker._cameraShake = &vcam->gameObject().Add<CameraShake>();
    }
}

}  // namespace content
