// The ragdoll as a whole: simulated or kinematic by bone lists, the template's freeze flags
// written back, parameter sets applied per bone type, and the shake.
#include "engine/assets/AssetReader.h"
#include "tests/game/cargo/CargoTestSupport.h"

using namespace cargotest;

namespace {

// The members are built in the order written, so the physics module is in place before the
// passenger is made in the constructor's body. Gravity is zero, so simulated bones move only by
// what a test does to them.
struct RagdollEnv : gametest::GameEnv {
    PhysicsModule& physics = engine->AddModule<PhysicsModule>();
    PassengerAssets assets;
    Passenger p;
    // Pass false where bones must move freely: with its Y position frozen, the pelvis could not
    // take the vertical part of a shake.
    explicit RagdollEnv(bool templateFlags = true) {
        RegisterCargoAssetTypes();
        Physics::SetGravity(Vector3(0.f));
        p = MakePassenger(assets, {0.f, 0.725f, 0.f});
        // The template's own flags, which every restore must bring back.
        if (templateFlags) {
            p.Body(BoneType::Pelvis).SetConstraints(Freeze::PositionY);
            p.Body(BoneType::Head).SetConstraints(Freeze::RotationY | Freeze::RotationZ);
        }
        // The flags go on before this first frame, so the ragdoll comes alive with them in place.
        engine->Frame();
    }
    // Repeats the flags set in the constructor, so the two must be changed together. Valid only
    // for an env built with templateFlags.
    uint8_t Template(BoneType t) const {
        return t == BoneType::Pelvis ? Freeze::PositionY : t == BoneType::Head ? uint8_t(Freeze::RotationY | Freeze::RotationZ) : Freeze::None;
    }
    // Relies on the BoneType values running from 0 in the same order as kRagdollBoneNames.
    static BoneType Type(int i) { return static_cast<BoneType>(i); }
};

bool Listed(const std::vector<BoneType>& list, BoneType t) { return std::find(list.begin(), list.end(), t) != list.end(); }

class ActivateAny : public ::testing::TestWithParam<std::vector<BoneType>> {};

TEST_P(ActivateAny, SimulatesTheListedBonesOnlyAndLeavesTheFlags) {
    RagdollEnv env;
    env.p.Body(BoneType::LeftKnee).SetConstraints(Freeze::PositionX);  // a flag set since: kept
    env.p.ragdoll->ActivateAny(GetParam());
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        Rigidbody& rb = env.p.Body(RagdollEnv::Type(i));
        // The list is the whole truth: an unlisted bone must be kinematic, and with the empty list
        // that means every bone.
        EXPECT_EQ(rb.isKinematic(), !Listed(GetParam(), RagdollEnv::Type(i))) << content::kRagdollBoneNames[i];
        // LeftKnee has no flag in the template, so finding PositionX on it shows that ActivateAny
        // does not write flags back, unlike ActivateAll and DeactivateAll.
        uint8_t expected = i == int(BoneType::LeftKnee) ? Freeze::PositionX : env.Template(RagdollEnv::Type(i));
        EXPECT_EQ(rb.constraints(), expected) << content::kRagdollBoneNames[i];
    }
}

class ActivateAnyRotate : public ::testing::TestWithParam<std::vector<BoneType>> {};

TEST_P(ActivateAnyRotate, SimulatesEveryBoneWithUnlistedOnesTurningNotAtAllThenDeactivateAllRestores) {
    RagdollEnv env;
    env.p.ragdoll->ActivateAnyRotate(GetParam());
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        Rigidbody& rb = env.p.Body(RagdollEnv::Type(i));
        EXPECT_FALSE(rb.isKinematic()) << content::kRagdollBoneNames[i];
        // Freeze::Rotation replaces an unlisted bone's flags and is not added to them. The pelvis,
        // when not listed, has its PositionY lifted and can move up and down, though it cannot
        // turn.
        uint8_t expected = Listed(GetParam(), RagdollEnv::Type(i)) ? env.Template(RagdollEnv::Type(i)) : Freeze::Rotation;
        EXPECT_EQ(rb.constraints(), expected) << content::kRagdollBoneNames[i];
    }
    // Must undo both changes: the bones become kinematic again and the replaced flags return to
    // the template's.
    env.p.ragdoll->DeactivateAll();
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        Rigidbody& rb = env.p.Body(RagdollEnv::Type(i));
        EXPECT_TRUE(rb.isKinematic());
        EXPECT_EQ(rb.constraints(), env.Template(RagdollEnv::Type(i))) << content::kRagdollBoneNames[i];
    }
}

// Between them the lists cover no bone at all, a flagged bone (Head) next to an unflagged one with
// the flagged pelvis left out, and the pelvis alone. So each flagged bone is seen both listed and
// unlisted.
const std::vector<std::vector<BoneType>> kLists = {{}, {BoneType::Head, BoneType::LeftArm}, {BoneType::Pelvis}};
INSTANTIATE_TEST_SUITE_P(Lists, ActivateAny, ::testing::ValuesIn(kLists));
INSTANTIATE_TEST_SUITE_P(Lists, ActivateAnyRotate, ::testing::ValuesIn(kLists));

TEST(Ragdoll, ActivateAllAndDeactivateAllWriteTheTemplateFlagsBack) {
    RagdollEnv env;
    // Puts Freeze::Rotation on every bone first, so there is something for ActivateAll to undo. It
    // is repeated before DeactivateAll, because ActivateAll has by then restored the flags.
    env.p.ragdoll->ActivateAnyRotate({});
    env.p.ragdoll->ActivateAll();
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        EXPECT_FALSE(env.p.Body(RagdollEnv::Type(i)).isKinematic());
        EXPECT_EQ(env.p.Body(RagdollEnv::Type(i)).constraints(), env.Template(RagdollEnv::Type(i)));
    }
    env.p.ragdoll->ActivateAnyRotate({});
    env.p.ragdoll->DeactivateAll();
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        EXPECT_TRUE(env.p.Body(RagdollEnv::Type(i)).isKinematic());
        EXPECT_EQ(env.p.Body(RagdollEnv::Type(i)).constraints(), env.Template(RagdollEnv::Type(i)));
    }
}

TEST(Ragdoll, ABoneWithoutABodyIsSkipped) {
    RagdollEnv env;
    // A child with the two bone components but no rigidbody, collider or joint.
    GameObject& extra = env.p.root->CreateChild("Decoration");
    extra.Add<BonePhysics>().Reset();
    extra.Add<Bone>().Reset();
    // Gathers the bones again, so the new one is in the list that the calls below go through.
    env.p.ragdoll->Reset();
    env.p.ragdoll->ActivateAll();
    env.p.ragdoll->Shake(1.f);
    env.p.ragdoll->SetParameters(&env.assets.fly);  // the decoration's type has an entry, but it has no parts
    env.p.ragdoll->DeactivateAll();
    // The real bones must still be handled in a list that holds one without a body.
    EXPECT_TRUE(env.p.Body(BoneType::Head).isKinematic());
}

TEST(Ragdoll, ANewParameterSetTunesEveryBoneButTheFeet) {
    RagdollEnv env;
    // A set as constructed, which already has its default records; there is none for the feet.
    RagdollParameters fresh;
    env.p.ragdoll->SetParameters(&fresh);
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        Rigidbody& rb = env.p.Body(RagdollEnv::Type(i));
        bool foot = RagdollEnv::Type(i) == BoneType::LeftFoot || RagdollEnv::Type(i) == BoneType::RightFoot;
        // 3.125 is the mass in a default record, 0.2 the mass the feet were built with and keep.
        // The drag values checked next are the same for both, so they need no such split.
        EXPECT_FLOAT_EQ(rb.mass(), foot ? 0.2f : 3.125f) << content::kRagdollBoneNames[i];
        EXPECT_FLOAT_EQ(rb.drag(), 0.f);
        EXPECT_FLOAT_EQ(rb.angularDrag(), 0.05f);
        EXPECT_TRUE(rb.useGravity());
    }
    // The joints' limits come from the records too: zeros in a new set; the feet keep theirs.
    EXPECT_FLOAT_EQ(env.p.BoneObject(BoneType::Head).Get<CharacterJoint>()->swing1Limit().limit, 0.f);
    EXPECT_FLOAT_EQ(env.p.BoneObject(BoneType::LeftFoot).Get<CharacterJoint>()->swing1Limit().limit, 30.f);
}

TEST(Ragdoll, TheFirstEntryOfATypeWinsAndAMissingTypeKeepsItsValues) {
    RagdollEnv env;
    RagdollParameters set;
    // Drops the default records, so that only the types added below have an entry.
    set.ragdollData.clear();
    RagdollSettings head;
    head.type = BoneType::Head;
    head.mass = 2.f;
    head.drag = 0.5f;
    head.useGravity = false;
    head.physicsMaterial = PhysicsMaterial{0.1f, 0.9f};
    head.swing1.limit = 12.f;
    head.lowTwist.limit = -7.f;
    head.highTwist.limit = 8.f;
    head.swing2 = {13.f, 0.2f, 1.f};
    RagdollSettings later = head;
    later.mass = 9.f;
    // Two records for the same type: the head must end with the mass 2 of the first, not the 9 of
    // the second.
    set.ragdollData = {head, later};
    Collider* pelvisCollider = env.p.root->Get<Collider>();
    // Given a material beforehand, so that a collider left alone can be told from one whose
    // material was cleared.
    pelvisCollider->SetMaterial(PhysicsMaterial{0.3f, 0.3f});
    env.p.ragdoll->SetParameters(&set);

    Rigidbody& rb = env.p.Body(BoneType::Head);
    EXPECT_FLOAT_EQ(rb.mass(), 2.f);
    EXPECT_FLOAT_EQ(rb.drag(), 0.5f);
    EXPECT_FALSE(rb.useGravity());
    EXPECT_TRUE(env.p.BoneObject(BoneType::Head).Get<Collider>()->material() == (PhysicsMaterial{0.1f, 0.9f}));
    const CharacterJoint& joint = *env.p.BoneObject(BoneType::Head).Get<CharacterJoint>();
    EXPECT_FLOAT_EQ(joint.swing1Limit().limit, 12.f);
    EXPECT_EQ(joint.swing2Limit(), (SoftJointLimit{13.f, 0.2f, 1.f}));
    EXPECT_FLOAT_EQ(joint.lowTwistLimit().limit, -7.f);
    EXPECT_FLOAT_EQ(joint.highTwistLimit().limit, 8.f);
    // Not in the set: untouched, its material too.
    EXPECT_FLOAT_EQ(env.p.Body(BoneType::Pelvis).mass(), 1.f);
    EXPECT_TRUE(pelvisCollider->hasMaterial());

    // A record without a material clears the collider's.
    set.ragdollData = {head};
    // The head's record turned into one for the pelvis, now without a material. It is applied
    // through the same set object, so SetParameters must read the records afresh on each call.
    set.ragdollData[0].type = BoneType::Pelvis;
    set.ragdollData[0].physicsMaterial.reset();
    env.p.ragdoll->SetParameters(&set);
    EXPECT_FALSE(pelvisCollider->hasMaterial());
}

// A passenger hung by its pelvis in the game's world, a steady 25 N pulling its hand away: the
// joints give a millimetre or two. With Bullet's ten solver passes the chain from the pelvis to
// the hand opened 2 cm; with twenty passes each starting from zero, 1 cm.
TEST(Ragdoll, TheGamesWorldKeepsASteadilyPulledLimbOnItsJoints) {
    gametest::GameEnv env;
    env.engine->AddModule<PhysicsModule>(content::GameWorld());
    GameObject& root = env.engine->CreateObject("Passenger");
    content::BuildHumanoidRagdoll(root);
    // The fixed end of the chain: a kinematic pelvis does not give way, so the whole pull has to
    // be carried by the joints.
    root.Get<Rigidbody>()->SetIsKinematic(true);
    // The pull as gravity on the hand alone: 25 N on its 0.15 kg.
    Rigidbody& hand = *content::FindRagdollBone(root, static_cast<int>(BoneType::LeftElbow))->Get<Rigidbody>();
    // Gravity is on for the hand and off for all the others, so the pull enters the chain at its
    // far end only.
    for (Rigidbody* rb : root.GetAllInChildren<Rigidbody>(true)) rb->SetUseGravity(rb == &hand);
    // Force is mass times acceleration, so dividing by the mass gives 25 N whatever the hand
    // weighs. For 0.15 kg that is about 167 m/s² along -z.
    Physics::SetGravity({0.f, 0.f, -25.f / hand.mass()});
    env.engine->RunFrames(120);
    float widest = 0.f;
    for (CharacterJoint* j : root.GetAllInChildren<CharacterJoint>(true)) {
        // Both ends of the joint in world space. On a closed joint the two points coincide, so
        // their distance is the gap.
        const Vector3 own = j->transform().TransformPoint(j->anchor());
        const Vector3 other = j->connectedBody()->transform().TransformPoint(j->connectedAnchor());
        widest = std::max(widest, glm::distance(own, other));
    }
    // 5 mm lies above the millimetre or two expected and below the 1 cm of the weaker solver
    // settings named above.
    EXPECT_LT(widest, 0.005f);
}

// Frozen in a torn pose (a forearm and a leg pulled off their joints), the body would stay torn:
// the freeze puts every bone back on its joint first, and it stays so.
TEST(Ragdoll, FreezingClosesTornJointsFirst) {
    RagdollEnv env(false);
    env.p.ragdoll->ActivateAll();
    env.engine->Frame();
    Transform& forearm = env.p.BoneObject(BoneType::LeftElbow).transform();
    Transform& thigh = env.p.BoneObject(BoneType::RightHips).transform();
    // Moves the forearm by about 0.78 m, the length of (0.6, 0.3, -0.4). The joint may draw some
    // of it back in the next frame, hence the limit of only 0.5 in the check that the pose is
    // really torn.
    forearm.SetPosition(forearm.position() + Vector3{0.6f, 0.3f, -0.4f});
    thigh.SetPosition(thigh.position() + Vector3{0.f, -0.5f, 0.f});
    env.engine->Frame();
    ASSERT_GT(env.p.BoneObject(BoneType::LeftElbow).Get<BonePhysics>()->JointGap(), 0.5f);

    // The order inside matters: once kinematic, a bone no longer yields to its joint, so the gaps
    // have to be closed as part of the freeze.
    env.p.ragdoll->DeactivateAll();
    env.engine->RunFrames(3);
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        EXPECT_TRUE(env.p.Body(RagdollEnv::Type(i)).isKinematic()) << content::kRagdollBoneNames[i];
        // Checked for every bone, not just the two moved, because putting those back must not open
        // a neighbouring joint.
        EXPECT_LT(env.p.BoneObject(RagdollEnv::Type(i)).Get<BonePhysics>()->JointGap(), 0.01f)
            << content::kRagdollBoneNames[i];
    }
}

TEST(Ragdoll, ShakeGivesEveryBoneTheFixedForceTimesTheMultiplier) {
    RagdollEnv env(false);
    // With the random signs off, the expected change is the force times 0.5: (4, -2, 6) becomes
    // (2, -1, 3).
    env.assets.shake._randomDirection = false;
    env.assets.shake._force = {4.f, -2.f, 6.f};
    // Frozen first, so that Shake itself has to make the bones simulated; a kinematic body would
    // not take the push.
    env.p.ragdoll->DeactivateAll();
    env.p.ragdoll->Shake(0.5f);
    env.engine->Frame();
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        Rigidbody& rb = env.p.Body(RagdollEnv::Type(i));
        EXPECT_FALSE(rb.isKinematic()) << "made simulated";
        // Every bone the same velocity change, so the joints hold it as one: the whole body moves.
        Vector3 v = rb.velocity();
        EXPECT_NEAR(v.x, 2.f, 0.05f) << content::kRagdollBoneNames[i];
        EXPECT_NEAR(v.y, -1.f, 0.05f) << content::kRagdollBoneNames[i];
        EXPECT_NEAR(v.z, 3.f, 0.05f) << content::kRagdollBoneNames[i];
    }
}

TEST(ShakeParameters, ARandomDirectionDrawsOneSignPerAxisInTheOrderXYZ) {
    gametest::GameEnv env;
    ShakeParameters shake;
    shake._force = {45.f, 30.f, 15.f};
    Random::InitState(7);
    std::vector<Vector3> forces;
    // All forces are drawn first. Seeding again with 7 then lets the loop below replay the same
    // random numbers and work out each sign on its own.
    for (int i = 0; i < 64; ++i) forces.push_back(shake.Force());
    Random::InitState(7);
    bool negative[3] = {false, false, false}, positive[3] = {false, false, false};
    for (const Vector3& f : forces) {
        for (int axis = 0; axis < 3; ++axis) {
            // Range(0, 2) gives 0 or 1, as the upper bound is left out, and times 2 minus 1 that
            // is -1 or 1. One draw per axis, x first: another order or an extra draw would put the
            // replay out of step.
            float sign = static_cast<float>(Random::Range(0, 2) * 2 - 1);
            ASSERT_FLOAT_EQ(f[axis], shake._force[axis] * sign);
            (sign < 0 ? negative : positive)[axis] = true;
        }
    }
    // Both signs must turn up on each axis, so a force that always points the same way fails.
    for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(negative[axis] && positive[axis]) << "axis " << axis;
    shake._randomDirection = false;
    EXPECT_EQ(shake.Force(), shake._force);
}

TEST(ShakeParameters, TheDefaultShakeGivesTheWholeBodyOneDrawOf45TimesTheMultiplier) {
    // Loose bones, no joints between them, so each keeps exactly what it was given.
    gametest::GameEnv env;
    env.engine->AddModule<PhysicsModule>();
    Physics::SetGravity(Vector3(0.f));
    ShakeParameters shake;
    RagdollParametersProvider& provider = env.engine->CreateObject("Crates").Add<RagdollParametersProvider>();
    // Points the provider at the local shake object directly, so no file is read for it.
    provider._shakeParameters = AssetRef<ShakeParameters>("Test/Shake", &shake);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 4; ++i) {
        GameObject& box = env.engine->CreateObject("Box", &provider.transform());
        // The boxes are 0.3 wide and stand 1 apart, so they do not touch and no contact changes
        // their velocities.
        box.transform().SetPosition({float(i), 0.f, 0.f});
        box.Add<BoxCollider>().SetSize(Vector3(0.3f));
        bodies.push_back(&box.Add<Rigidbody>());
        bodies.back()->SetIsKinematic(true);
        box.Add<BonePhysics>().Reset();
        box.Add<Bone>().Reset();
    }
    RagdollHandler& ragdoll = provider.gameObject().Add<RagdollHandler>();
    // The handler gets its provider by hand, and Reset then gathers the boxes, which must exist as
    // children by now.
    ragdoll._parameters = &provider;
    ragdoll.Reset();
    env.engine->Frame();
    // Seeded right before the shake, so its three draws are the first from this seed, as in the
    // replay below.
    Random::InitState(11);
    ragdoll.Shake(0.1f);
    env.engine->Frame();
    // One direction for the body, drawn x, y, z: bones flung each their own way would pull
    // their joints apart.
    Random::InitState(11);
    Vector3 signs;
    for (int axis = 0; axis < 3; ++axis) signs[axis] = static_cast<float>(Random::Range(0, 2) * 2 - 1);
    for (Rigidbody* rb : bodies) {
        EXPECT_FALSE(rb->isKinematic());
        // 45 times 0.1 is 4.5 on each axis, with the sign drawn for that axis. The same signs are
        // expected of all the boxes, which fails if each bone makes its own draw.
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(rb->velocity()[axis], 4.5f * signs[axis], 1e-4f);
    }
}

TEST(CargoAssets, ParameterFilesReadWithTheirNamesAndMaterials) {
    gametest::GameEnv env;
    auto root = env.dir / "assets";
    std::filesystem::create_directories(root / "Cargo");
    // The second record gives its type as the number 11, so both the name and the number of a bone
    // type must be readable.
    std::ofstream(root / "Cargo/Passenger.json") << R"({"$type": "RagdollParameters", "ragdollData": [
        {"type": "Head", "mass": 0.4, "useGravity": false, "swing1": {"limit": 20},
         "physicsMaterial": {"friction": 0.2, "bounceCombine": "Maximum"}},
        {"type": 11}]})";
    std::ofstream(root / "Cargo/Drag.json") << R"({"$type": "DragParameters",
        "moverParameters": {"mass": 1, "spring": 500, "springSpine": 300, "damper": 20}})";
    std::ofstream(root / "Cargo/Shake.json") << R"({"$type": "ShakeParameters", "forceMode": "Impulse", "_force": [1, 2, 3]})";
    // Well-formed JSON whose only mistake is a bone name that does not exist.
    std::ofstream(root / "Cargo/Bad.json") << R"({"$type": "RagdollParameters", "ragdollData": [{"type": "Tail"}]})";
    Resources::SetRoot(root);
    // Clears what earlier loads left behind, so the paths below are read from this test's own
    // folder.
    Resources::Clear();
    // Needed before the first load, because the files name their class in $type.
    RegisterCargoAssetTypes();

    auto* ragdoll = dynamic_cast<RagdollParameters*>(Resources::Load("Cargo/Passenger"));
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_EQ(ragdoll->ragdollData.size(), 2u) << "the file's list replaces the eleven defaults";
    const RagdollSettings& head = ragdoll->ragdollData[0];
    EXPECT_EQ(head.type, BoneType::Head);
    EXPECT_FLOAT_EQ(head.mass, 0.4f);
    EXPECT_FLOAT_EQ(head.angularDrag, 0.05f) << "a field left out keeps its default";
    EXPECT_FALSE(head.useGravity);
    EXPECT_FLOAT_EQ(head.swing1.limit, 20.f);
    ASSERT_TRUE(head.physicsMaterial.has_value());
    EXPECT_FLOAT_EQ(head.physicsMaterial->friction, 0.2f);
    EXPECT_EQ(head.physicsMaterial->bounceCombine, CombineMode::Maximum);
    // The number 11 read as a bone type.
    EXPECT_EQ(ragdoll->ragdollData[1].type, BoneType::MiddleSpine);
    EXPECT_FALSE(ragdoll->ragdollData[1].physicsMaterial.has_value());

    auto* drag = dynamic_cast<DragParameters*>(Resources::Load("Cargo/Drag"));
    ASSERT_NE(drag, nullptr);
    EXPECT_FLOAT_EQ(drag->moverParameters.springSpine, 300.f);
    // The file has no jointStopperParameters, so that whole block keeps its defaults.
    EXPECT_FLOAT_EQ(drag->jointStopperParameters.spring, 0.f);
    auto* shake = dynamic_cast<ShakeParameters*>(Resources::Load("Cargo/Shake"));
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->forceMode, ForceMode::Impulse);
    // Giving _force in the file does not turn off the random direction; the field is left out and
    // stays true.
    EXPECT_TRUE(shake->_randomDirection);

    try {
        Resources::Load("Cargo/Bad");
        ADD_FAILURE() << "an unknown bone type loads";
    } catch (const AssetError& e) {
        // The message must lead to the exact spot in the file: the list, the index in it and the
        // field.
        EXPECT_NE(std::string(e.what()).find("ragdollData[0].type"), std::string::npos) << e.what();
    }
    // Leaves none of these assets loaded for the tests that follow.
    Resources::Clear();
}

}  // namespace
