#include "content/PhysicsTemplates.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/components/PhysicsComponents.h"

namespace content {

using namespace engine;

namespace {

enum class BoneShape { Box, Capsule };

// One bone in the standing pose (feet on y = 0, facing +z). Each bone's object sits at its joint,
// so it turns about it; its collider is centred on the limb.
struct BoneDef {
    int parent;  // index in the table, -1 for the root (the pelvis)
    BoneShape shape;
    Vector3 size;    // box: edge lengths; capsule: (radius, height, unused), upright
    Vector3 centre;  // of the collider
    Vector3 joint;   // where it hinges on its parent (the pelvis: its own centre)
    float mass;
    Vector3 twistAxis;
    Vector3 swingAxis;
    float lowTwist, highTwist, swing1, swing2;  // degrees
};

// Twist about x everywhere: for the legs and arms a positive angle swings the limb backwards,
// for the spine and head it bends them forwards. Elbows bend forwards only, knees backwards
// only. Swing 1 is sideways (about z), swing 2 the turn about the limb itself.
const std::array<BoneDef, kRagdollBoneCount>& Bones() {
    static const std::array<BoneDef, kRagdollBoneCount> bones = {{
        // Pelvis
        {-1, BoneShape::Box, {0.24f, 0.12f, 0.16f}, {0, 0.715f, 0}, {0, 0.715f, 0}, 1.0f, {1, 0, 0}, {0, 0, 1}, 0, 0, 0, 0},
        // LeftHips, LeftKnee, LeftFoot
        {0, BoneShape::Capsule, {0.05f, 0.30f, 0}, {-0.07f, 0.495f, 0}, {-0.07f, 0.65f, 0}, 0.5f, {1, 0, 0}, {0, 0, 1},
         -80, 20, 30, 15},
        {1, BoneShape::Capsule, {0.045f, 0.28f, 0}, {-0.07f, 0.195f, 0}, {-0.07f, 0.34f, 0}, 0.3f, {1, 0, 0}, {0, 0, 1},
         -2, 135, 3, 3},
        {2, BoneShape::Box, {0.09f, 0.05f, 0.16f}, {-0.07f, 0.025f, 0.03f}, {-0.07f, 0.052f, 0}, 0.2f, {1, 0, 0},
         {0, 0, 1}, -45, 30, 30, 15},
        // RightHips, RightKnee, RightFoot
        {0, BoneShape::Capsule, {0.05f, 0.30f, 0}, {0.07f, 0.495f, 0}, {0.07f, 0.65f, 0}, 0.5f, {1, 0, 0}, {0, 0, 1},
         -80, 20, 30, 15},
        {4, BoneShape::Capsule, {0.045f, 0.28f, 0}, {0.07f, 0.195f, 0}, {0.07f, 0.34f, 0}, 0.3f, {1, 0, 0}, {0, 0, 1},
         -2, 135, 3, 3},
        {5, BoneShape::Box, {0.09f, 0.05f, 0.16f}, {0.07f, 0.025f, 0.03f}, {0.07f, 0.052f, 0}, 0.2f, {1, 0, 0},
         {0, 0, 1}, -45, 30, 30, 15},
        // LeftArm, LeftElbow: hanging at the sides, clear of the torso
        {11, BoneShape::Capsule, {0.04f, 0.27f, 0}, {-0.17f, 0.885f, 0}, {-0.17f, 1.02f, 0}, 0.25f, {1, 0, 0},
         {0, 0, 1}, -110, 40, 50, 30},
        {7, BoneShape::Capsule, {0.035f, 0.25f, 0}, {-0.17f, 0.625f, 0}, {-0.17f, 0.75f, 0}, 0.15f, {1, 0, 0},
         {0, 0, 1}, -130, 3, 5, 10},
        // RightArm, RightElbow
        {11, BoneShape::Capsule, {0.04f, 0.27f, 0}, {0.17f, 0.885f, 0}, {0.17f, 1.02f, 0}, 0.25f, {1, 0, 0},
         {0, 0, 1}, -110, 40, 50, 30},
        {9, BoneShape::Capsule, {0.035f, 0.25f, 0}, {0.17f, 0.625f, 0}, {0.17f, 0.75f, 0}, 0.15f, {1, 0, 0},
         {0, 0, 1}, -130, 3, 5, 10},
        // MiddleSpine, Head
        {0, BoneShape::Box, {0.22f, 0.26f, 0.14f}, {0, 0.915f, 0}, {0, 0.78f, 0}, 0.8f, {1, 0, 0}, {0, 0, 1}, -20, 30,
         15, 15},
        {11, BoneShape::Capsule, {0.08f, 0.22f, 0}, {0, 1.17f, 0}, {0, 1.05f, 0}, 0.4f, {1, 0, 0}, {0, 0, 1}, -30, 30,
         20, 25},
    }};
    return bones;
}

// A light limb on a 50 Hz step can cross a thin part of the rocket in one step when flung;
// every bone is swept.
Rigidbody& AddBody(GameObject& go, float mass) {
    Rigidbody& rb = go.Add<Rigidbody>();
    rb.SetMass(mass);
    rb.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    return rb;
}

void AddBoneCollider(GameObject& go, const BoneDef& b) {
    const Vector3 centre = b.centre - b.joint;
    if (b.shape == BoneShape::Box) {
        BoxCollider& box = go.Add<BoxCollider>();
        box.SetCenter(centre);
        box.SetSize(b.size);
    } else {
        CapsuleCollider& capsule = go.Add<CapsuleCollider>();
        capsule.SetCenter(centre);
        capsule.SetRadius(b.size.x);
        capsule.SetHeight(b.size.y);
        capsule.SetDirection(Axis::Y);
    }
}

GameObject* FindByName(GameObject& under, std::string_view name) {
    for (Transform* c : under.transform().children()) {
        if (c->gameObject().name == name) return &c->gameObject();
        if (GameObject* g = FindByName(c->gameObject(), name)) return g;
    }
    return nullptr;
}

GameObject& Child(GameObject& parent, const char* name, const Vector3& localPosition) {
    GameObject& go = parent.CreateChild(name);
    go.transform().SetLocalPosition(localPosition);
    return go;
}

void AddBox(GameObject& body, const char* name, const Vector3& at, const Vector3& size) {
    Child(body, name, at).Add<BoxCollider>().SetSize(size);
}

}  // namespace

void BuildHumanoidRagdoll(GameObject& root) {
    const auto& bones = Bones();
    std::vector<GameObject*> objects(bones.size(), nullptr);
    std::vector<Rigidbody*> bodies(bones.size(), nullptr);
    // Parents before children: the arms hang on the spine, which comes later in type order.
    constexpr std::array<size_t, kRagdollBoneCount> kBuildOrder = {0, 1, 2, 3, 4, 5, 6, 11, 12, 7, 8, 9, 10};
    for (size_t i : kBuildOrder) {
        const BoneDef& b = bones[i];
        GameObject* go = &root;
        if (b.parent >= 0) {
            const BoneDef& p = bones[size_t(b.parent)];
            go = &Child(*objects[size_t(b.parent)], kRagdollBoneNames[i], b.joint - p.joint);
        }
        objects[i] = go;
        AddBoneCollider(*go, b);
        bodies[i] = &AddBody(*go, b.mass);
        if (b.parent < 0) continue;
        CharacterJoint& j = go->Add<CharacterJoint>();
        j.SetConnectedBody(bodies[size_t(b.parent)]);
        j.SetAxis(b.twistAxis);
        j.SetSwingAxis(b.swingAxis);
        j.SetLowTwistLimit({b.lowTwist});
        j.SetHighTwistLimit({b.highTwist});
        j.SetSwing1Limit({b.swing1});
        j.SetSwing2Limit({b.swing2});
    }
}

void BuildCrate(GameObject& root) {
    root.Add<BoxCollider>().SetSize({0.45f, 0.45f, 0.45f});
    AddBody(root, 1.f);
}

void BuildRocketBody(GameObject& root) {
    // The root stands on the ground at its origin; nothing pushes it, it moves as it is told.
    Rigidbody& rb = root.Add<Rigidbody>();
    rb.SetMass(20.f);
    rb.SetIsKinematic(true);

    GameObject& hull = Child(root, "Hull", {0, 3.f, 0});  // y 0.5 to 5.5
    CapsuleCollider& capsule = hull.Add<CapsuleCollider>();
    capsule.SetRadius(0.7f);
    capsule.SetHeight(5.f);

    // A cone of eight sides from y 5 to 6.5.
    std::vector<Vector3> cone;
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * Mathf::PI / 4.f;
        cone.push_back({0.62f * std::cos(a), 0.f, 0.62f * std::sin(a)});
    }
    cone.push_back({0.f, 1.5f, 0.f});
    MeshCollider& nose = Child(root, "Nose", {0, 5.f, 0}).Add<MeshCollider>();
    nose.SetConvex(true);
    nose.SetMesh(cone, {});

    AddBox(root, "FinLeft", {-0.85f, 0.6f, 0}, {0.6f, 1.2f, 0.12f});
    AddBox(root, "FinRight", {0.85f, 0.6f, 0}, {0.6f, 1.2f, 0.12f});
    AddBox(root, "FinBack", {0, 0.6f, 0.85f}, {0.12f, 1.2f, 0.6f});
    // Where the cargo stands: a deck at the foot (top at y 0.5) and a ledge above (top at 2.7),
    // both against the hull's front.
    AddBox(root, "Deck", {0, 0.4f, -1.3f}, {3.f, 0.2f, 1.2f});
    AddBox(root, "Ledge", {0, 2.62f, -1.05f}, {2.4f, 0.16f, 0.7f});

    // Hips height of a passenger on the deck or the ledge, a centimetre clear of it.
    GameObject& points = Child(root, "Points", Vector3(0.f));
    Child(points, "MainPoint", {0, 1.225f, -1.3f});
    Child(points, "AdditionalPoint1", {-0.9f, 1.225f, -1.3f});
    Child(points, "AdditionalPoint2", {0.9f, 1.225f, -1.3f});
    Child(points, "AdditionalPoint3", {0, 3.425f, -1.05f});
}

GameObject* FindRagdollBone(GameObject& ragdollRoot, int boneIndex) {
    if (boneIndex < 0 || boneIndex >= kRagdollBoneCount) return nullptr;
    if (boneIndex == 0) return &ragdollRoot;
    return FindByName(ragdollRoot, kRagdollBoneNames[size_t(boneIndex)]);
}

WorldDef GameWorld() {
    WorldDef def;
    def.solverIterations = 20;
    return def;
}

void RegisterPhysicsTemplates(Engine& engine) {
    if (!PhysicsModule::Find(engine)) engine.AddModule<PhysicsModule>(GameWorld());
    engine.RegisterTemplate(kHumanoidRagdollTemplate, BuildHumanoidRagdoll);
    engine.RegisterTemplate(kCrateTemplate, BuildCrate);
    engine.RegisterTemplate(kRocketBodyTemplate, BuildRocketBody);
}

}  // namespace content
