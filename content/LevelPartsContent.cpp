#include "content/LevelPartsContent.h"

#include <memory>

#include "engine/physics/components/PhysicsComponents.h"
#include "engine/render/Meshes.h"
#include "engine/scene/SceneComponents.h"
#include "game/cargo/DynamicObstacle.h"
#include "game/cargo/Layers.h"
#include "game/cargo/SoftBody.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// Where the rocket's cage has room beside its cargo (the rocket's frame: the cargo faces -z, the
// lower shelf's top is at 1.235, the upper's at 2.635, the side posts stand at x = +-1.15).
constexpr float kCargoZ = -1.f;
constexpr float kFrontOfLowerShelf = -1.26f;  // in front of the toes' lip, still over the shelf

std::shared_ptr<Material> Paint(Color c, float emission = 0.f) {
    auto m = std::make_shared<Material>(ShaderKind::Lit);
    m->SetMainColor(c);
    if (emission > 0.f) m->SetColor("_EmissionColor", c * emission);
    return m;
}

GameObject& Piece(GameObject& parent, const char* name, Mesh mesh, const std::shared_ptr<Material>& material,
                  const Vector3& at) {
    GameObject& go = parent.CreateChild(name);
    go.SetLayer(kRocketLayer);
    go.transform().SetLocalPosition(at);
    go.Add<MeshFilter>().SetMesh(std::move(mesh));
    go.Add<MeshRenderer>().SetSharedMaterial(material);
    return go;
}

// A kinematic body that travels on its own: it pushes cargo that strays into its way and is
// never pushed back.
DynamicObstacle& Obstacle(GameObject& go, std::unique_ptr<DynamicMovingType> path, float speed,
                          DynamicObstacle::AutoModeLoopType loop) {
    auto& rb = go.Add<Rigidbody>();
    rb.SetIsKinematic(true);
    rb.SetUseGravity(false);
    auto& obstacle = go.Add<DynamicObstacle>();
    obstacle.SetMovingType(std::move(path));
    obstacle.SetSpeed(speed);
    obstacle.SetAutoLoopType(loop);
    obstacle.Handler = &rb;
    return obstacle;
}

// Two paddle wheels in the free corners beside the upper shelf, turning about the rocket's
// depth axis: cargo of the upper shelf that slides out sideways is batted back or off.
void BuildSpinners(GameObject& root) {
    auto hub = Paint(Color::Hex(0x4b5563)), blade = Paint(Color::Hex(0xff7ab6), 0.1f);
    for (float side : {-1.f, 1.f}) {
        GameObject& wheel = root.CreateChild(side < 0.f ? "SpinnerLeft" : "SpinnerRight");
        wheel.SetLayer(kRocketLayer);
        wheel.transform().SetLocalPosition({side * 0.95f, 3.05f, kCargoZ});
        Piece(wheel, "Hub", Meshes::Cylinder(0.05f, 0.12f, 16), hub, Vector3{0.f})
            .transform()
            .SetLocalEulerAngles({90.f, 0.f, 0.f});
        for (int k = 0; k < 3; ++k) {
            GameObject& arm = wheel.CreateChild("Blade");
            arm.SetLayer(kRocketLayer);
            arm.transform().SetLocalEulerAngles({0.f, 0.f, 120.f * static_cast<float>(k)});
            Piece(arm, "Look", Meshes::Box({0.05f, 0.17f, 0.08f}), blade, {0.f, 0.1f, 0.f});
            auto& box = arm.Add<BoxCollider>();
            box.SetSize({0.05f, 0.17f, 0.08f});
            box.SetCenter({0.f, 0.1f, 0.f});
        }
        auto turn = std::make_unique<Rotating>();
        turn->_axis = {0.f, 0.f, -side};  // both wheels turn towards the cargo at the top
        Obstacle(wheel, std::move(turn), 0.35f, DynamicObstacle::AutoModeLoopType::Repeat);
    }
}

// A puck patrolling a shelf's front edge, in front of the toes' lip: feet that slip over the lip
// are knocked as it passes.
void BuildShuttle(GameObject& root, float y, float halfRun, float speed) {
    auto body = Paint(Color::Hex(0x22d3ee), 0.12f);
    GameObject& puck = Piece(root, "Shuttle", Meshes::Capsule(0.06f, 0.22f, 16, 4), body, {0.f, y, kFrontOfLowerShelf});
    puck.transform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    auto& capsule = puck.Add<CapsuleCollider>();
    capsule.SetRadius(0.06f);
    capsule.SetHeight(0.22f);
    auto path = std::make_unique<Moving>();
    path->_min = {-halfRun, 0.f, 0.f};
    path->_max = {halfRun, 0.f, 0.f};
    Obstacle(puck, std::move(path), speed, DynamicObstacle::AutoModeLoopType::PingPong);
}

// Jelly cushions on the inner sides of the side posts, under the buckles of the lower shelf: a
// jolted passenger or crate thrown sideways lands on them and they wobble.
void BuildJellyPads(GameObject& root) {
    auto jelly = Paint(Color(0.55f, 0.95f, 0.45f, 1.f), 0.2f);
    for (float side : {-1.f, 1.f}) {
        GameObject& pad = Piece(root, side < 0.f ? "JellyLeft" : "JellyRight", Meshes::Capsule(0.075f, 0.46f, 20, 6),
                                jelly, {side * 1.08f, 1.62f, kCargoZ});
        auto& capsule = pad.Add<CapsuleCollider>();
        capsule.SetRadius(0.075f);
        capsule.SetHeight(0.46f);
        auto& wobble = pad.Add<JellyObject>();
        wobble.bounceSpeed = 60.f;
        wobble.fallForce = 40.f;
        wobble.stiffness = 4.f;
    }
}

// Tin bumpers in the same places: what is thrown against them leaves its dent.
void BuildTinBumpers(GameObject& root) {
    auto tin = Paint(Color::Hex(0xc0c7d1));
    const Vector3 size{0.1f, 0.4f, 0.26f};
    for (float side : {-1.f, 1.f}) {
        GameObject& bumper = Piece(root, side < 0.f ? "TinLeft" : "TinRight", Meshes::Box(size), tin,
                                   {side * 1.08f, 1.62f, kCargoZ});
        bumper.Add<BoxCollider>().SetSize(size);
        auto& dents = bumper.Add<DeformationObject>();
        dents.maxDeform = 0.04f;
        dents._deformRadius = 0.25f;
        dents._damageMultiplay = 1.f;
    }
}

}  // namespace

void RegisterRocketPartTemplates(Engine& engine) {
    engine.RegisterTemplate("Spinners", BuildSpinners);
    engine.RegisterTemplate("LowerShuttle", [](GameObject& root) { BuildShuttle(root, 1.31f, 0.95f, 0.3f); });
    engine.RegisterTemplate("UpperShuttle", [](GameObject& root) { BuildShuttle(root, 2.71f, 0.6f, 0.4f); });
    engine.RegisterTemplate("JellyPads", BuildJellyPads);
    engine.RegisterTemplate("TinBumpers", BuildTinBumpers);
}

}  // namespace content
