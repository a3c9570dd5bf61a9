// The cargo's and belts' looks: what dressing adds to a ragdoll (looks only, shared meshes),
// the belt materials, and a captured scene — passengers, crates and belts between buckles —
// checked where the faces, the crate and the lines are.
#include <gtest/gtest.h>

#include <set>

#include "content/CargoLooks.h"
#include "content/PhysicsTemplates.h"
#include "game/belts/BeltParameters.h"
#include "tests/game/looks/LooksKit.h"

namespace looks {
namespace {

using content::PassengerLook;

struct Counts {
    size_t renderers, colliders, bodies, joints, objects;
    bool operator==(const Counts&) const = default;
};

size_t CountObjects(GameObject& go) {
    size_t n = 1;
    for (Transform* c : go.transform().children()) n += CountObjects(c->gameObject());
    return n;
}

Counts CountsOf(GameObject& root) {
    return {root.GetAllInChildren<MeshRenderer>().size(), root.GetAllInChildren<Collider>().size(),
            root.GetAllInChildren<Rigidbody>().size(), root.GetAllInChildren<Joint>().size(), CountObjects(root)};
}

GameObject& Passenger(World& w, const PassengerLook& look, Vector3 at = Vector3{0.f}) {
    GameObject& root = w.Create("Passenger");
    content::BuildHumanoidRagdoll(root);
    content::DressPassenger(root, look);
    root.transform().SetPosition(at);
    return root;
}

TEST(CargoLooks, DressingAPassengerAddsOneMeshPerBoneAndNoPhysics) {
    World w;
    GameObject& bare = w.Create("Bare");
    content::BuildHumanoidRagdoll(bare);
    const Counts before = CountsOf(bare);
    ASSERT_EQ(before.renderers, 0u);

    const PassengerLook& look = content::PassengerLooks().front();
    content::DressPassenger(bare, look);
    const Counts after = CountsOf(bare);
    EXPECT_EQ(after.renderers, size_t(content::kRagdollBoneCount));
    EXPECT_EQ(after.colliders, before.colliders);
    EXPECT_EQ(after.bodies, before.bodies);
    EXPECT_EQ(after.joints, before.joints);
    // Each bone carries its own look, so the look moves with that bone's body.
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        GameObject* bone = content::FindRagdollBone(bare, i);
        ASSERT_NE(bone, nullptr);
        int looks = 0;
        for (Transform* c : bone->transform().children()) {
            if (c->gameObject().name != "Look") continue;
            ++looks;
            const MeshFilter* f = c->gameObject().Get<MeshFilter>();
            ASSERT_NE(f, nullptr);
            EXPECT_GT(f->activeMesh()->VertexCount(), 0) << content::kRagdollBoneNames[size_t(i)];
        }
        EXPECT_EQ(looks, 1) << content::kRagdollBoneNames[size_t(i)];
    }
    // The bones are still found by name after dressing.
    EXPECT_EQ(content::FindRagdollBone(bare, 12)->name, "Head");
}

TEST(CargoLooks, PassengersOfOneLookShareMeshesAndAllShareOneMaterial) {
    World w;
    const auto& looks = content::PassengerLooks();
    GameObject& a = Passenger(w, looks[0]);
    GameObject& b = Passenger(w, looks[0]);
    GameObject& c = Passenger(w, looks[1]);
    auto head = [](GameObject& p) { return content::FindRagdollBone(p, 12)->GetInChildren<MeshFilter>(); };
    EXPECT_EQ(head(a)->sharedMesh(), head(b)->sharedMesh());
    EXPECT_NE(head(a)->sharedMesh(), head(c)->sharedMesh());
    EXPECT_FALSE(head(a)->ownsMesh());
    std::set<const Material*> materials;
    for (GameObject* p : {&a, &b, &c})
        for (MeshRenderer* r : p->GetAllInChildren<MeshRenderer>()) materials.insert(r->sharedMaterial().get());
    EXPECT_EQ(materials.size(), 1u);
}

TEST(CargoLooks, TheLooksAreDistinctAtAGlance) {
    const auto& looks = content::PassengerLooks();
    ASSERT_GE(looks.size(), 4u);
    std::set<std::string> names;
    for (size_t i = 0; i < looks.size(); ++i) {
        names.insert(looks[i].name);
        for (size_t j = i + 1; j < looks.size(); ++j) {
            // Two figures side by side must differ in the shirt, the largest patch of colour.
            const Color d = looks[i].shirt - looks[j].shirt;
            EXPECT_GT(std::abs(d.r) + std::abs(d.g) + std::abs(d.b), 0.3f) << looks[i].name << " / " << looks[j].name;
        }
    }
    EXPECT_EQ(names.size(), looks.size());
}

TEST(CargoLooks, ACrateOfAnySizeGetsOneLookAndItsBoxCollider) {
    World w;
    for (float size : {0.3f, 0.45f, 0.8f}) {
        for (int variant : {0, 1, 2, 5}) {
            GameObject& crate = w.Create("Crate");
            content::BuildCrateOfSize(crate, size, variant);
            const BoxCollider* box = crate.Get<BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->size(), Vector3{size});
            EXPECT_NE(crate.Get<Rigidbody>(), nullptr);
            const auto renderers = crate.GetAllInChildren<MeshRenderer>();
            ASSERT_EQ(renderers.size(), 1u);
            // The dressing hugs the box: no wider than its frame's small overhang.
            const Bounds bounds = renderers[0]->Get<MeshFilter>()->activeMesh()->GetBounds();
            EXPECT_NEAR(bounds.Size().x, size, size * 0.1f) << size << " variant " << variant;
            EXPECT_GE(bounds.Size().y, size);
        }
    }
    // A size that makes no box is refused, loudly, and the crate stays bare.
    GameObject& bad = w.Create("Bad");
    LogCapture log;
    content::DressCrate(bad, 0.f, 0);
    EXPECT_TRUE(bad.GetAllInChildren<MeshRenderer>().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Bad"));
}

TEST(CargoLooks, BeltMaterialsAreRegisteredByTheirDataNames) {
    World w;
    content::RegisterBeltMaterials();
    for (const char* name : {"BeltDotted", "BeltRed", "BeltBlue", "BeltYellow", "BeltGreen"}) {
        auto m = game::NamedMaterials::Find(name);
        ASSERT_NE(m, nullptr) << name;
        ASSERT_NE(m->texture, nullptr) << name;
        EXPECT_EQ(m->texture->wrap, TextureWrap::Repeat) << name;
    }
    EXPECT_EQ(content::MakeBeltMaterial("BeltPurple"), nullptr);
    // The dots: opaque white in the middle of a tile, clear between them.
    const auto& dots = *game::NamedMaterials::Find("BeltDotted")->texture;
    const Color centre = dots.GetPixel(dots.Width() / 2, dots.Height() / 2);
    EXPECT_GT(centre.a, 0.99f);
    EXPECT_GT(centre.r + centre.g + centre.b, 2.9f);
    EXPECT_LT(dots.GetPixel(0, dots.Height() / 2).a, 0.01f);
    EXPECT_TRUE(game::NamedMaterials::Find("BeltDotted")->IsTransparent());
    // A strap is solid, its edge darker than its middle.
    const auto& red = *game::NamedMaterials::Find("BeltRed")->texture;
    const Color middle = red.GetPixel(0, red.Height() / 2), edge = red.GetPixel(0, 0);
    EXPECT_GT(middle.r, edge.r + 0.2f);
    EXPECT_GT(middle.r, middle.g + 0.4f);
    EXPECT_FLOAT_EQ(edge.a, 1.f);
}

TEST(CargoLooks, ABuckleHasARotatorAndNoPhysics) {
    World w;
    GameObject& connector = w.Create("Connector");
    Transform& rotator = content::DressBeltConnector(connector, content::BeltColor("BeltBlue"));
    EXPECT_EQ(rotator.gameObject().name, "Rotator");
    EXPECT_EQ(rotator.parent(), &connector.transform());
    EXPECT_EQ(connector.GetAllInChildren<Collider>().size(), 0u);
    ASSERT_EQ(rotator.gameObject().GetAllInChildren<MeshRenderer>().size(), 1u);
    // The strap stub leaves along the rotator's forward, the way it is turned to face.
    const Bounds b = rotator.gameObject().GetInChildren<MeshFilter>()->activeMesh()->GetBounds();
    EXPECT_GT(b.Max().z, 0.15f);
    EXPECT_LT(b.Min().z, -0.04f);
}

// ---------------------------------------------------------------------------------------------

constexpr IntSize kShot{540, 960};

struct Showcase {
    World w{kShot, true};
    Camera* camera = nullptr;
    std::vector<GameObject*> passengers;
    GameObject* crate = nullptr;
    std::vector<Vector3> dotted, tight;

    Showcase() {
        camera = &w.Stage({0.f, 1.4f, -5.2f}, {0.f, 0.62f, 0.f});
        RenderSettings& rs = RenderSettings::Current();
        rs.ambientSkyColor = Color::Hex(0xb8c6e0);
        rs.ambientGroundColor = Color::Hex(0x8a8070);
        GameObject& ground = w.Create("Ground");
        ground.Add<MeshFilter>().SetSharedMesh(std::make_shared<Mesh>(Meshes::Plane(20.f, 20.f, 2)));
        auto grass = std::make_shared<Material>(ShaderKind::Lit);
        grass->SetMainColor(Color::Hex(0x7ed957));
        ground.Add<MeshRenderer>().SetSharedMaterial(grass);

        // Facing the camera, as the cargo on the rocket does: the template faces +z.
        const auto& looks = content::PassengerLooks();
        const float xs[] = {-0.7f, 0.f, 0.7f};
        for (int i = 0; i < 3; ++i) {
            GameObject& p = Passenger(w, looks[size_t(i) * 2 % looks.size()], {xs[i], 0.715f, 0.f});
            p.transform().SetRotation(Quat::Euler(0.f, 180.f, 0.f));
            for (Rigidbody* rb : p.GetAllInChildren<Rigidbody>()) rb->SetIsKinematic(true);
            passengers.push_back(&p);
        }
        for (int v = 0; v < 3; ++v) {
            GameObject& c = w.Create("Crate");
            content::BuildCrateOfSize(c, 0.4f, v);
            c.transform().SetPosition({-0.9f + 0.9f * float(v), 0.2f, -0.8f});
            c.transform().SetRotation(Quat::Euler(0.f, 20.f - 20.f * float(v), 0.f));
            c.Get<Rigidbody>()->SetIsKinematic(true);
            if (v == 0) crate = &c;
        }

        content::RegisterBeltMaterials();
        dotted = Belt(0.95f, -0.35f, "BeltDotted", content::kBeltDottedWidth);
        tight = Belt(0.6f, -0.3f, "BeltRed", content::kBeltStrapWidth);
    }

    // Two buckles turned to face each other, and a line bulging towards the camera between them.
    std::vector<Vector3> Belt(float y, float z, const char* material, float width) {
        const Vector3 a{-1.02f, y, z}, b{1.02f, y, z};
        Transform* rotators[2];
        for (int i = 0; i < 2; ++i) {
            GameObject& end = w.Create("Connector");
            end.transform().SetPosition(i == 0 ? a : b);
            rotators[i] = &content::DressBeltConnector(end, content::BeltColor(material));
        }
        for (int i = 0; i < 2; ++i) {
            rotators[i]->LookAt(rotators[1 - i]->position());
            rotators[i]->SetLocalEulerAngles({0.f, rotators[i]->localEulerAngles().y, 0.f});
        }
        std::vector<Vector3> points;
        for (int i = 0; i <= 20; ++i) {
            const float t = float(i) / 20.f, bulge = 4.f * t * (1.f - t);
            points.push_back(Vec::Lerp(a, b, t) + Vector3{0.f, 0.f, -0.25f * bulge});
        }
        GameObject& go = w.Create(std::string("Line") + material);
        LineRenderer& line = go.Add<LineRenderer>();
        line.SetPositions(points);
        line.startWidth = line.endWidth = width;
        line.textureMode = LineTextureMode::Tile;
        line.SetSharedMaterial(game::NamedMaterials::Find(material));
        return points;
    }

    Vector3 Screen(const Vector3& world) const { return camera->WorldToScreenPoint(world); }
    // A point on the face of a passenger, in the head bone's own frame (face on +z).
    Vector3 OnHead(int passenger, const Vector3& local) const {
        return Screen(content::FindRagdollBone(*passengers[size_t(passenger)], 12)->transform().TransformPoint(local));
    }
};

// A point of the head as designed (radius 0.15 about y 0.14 above the neck) in the head bone's
// frame, where the dressing grows the head by 1.12 about its chin.
Vector3 Head(float x, float y, float z) { return {x * 1.12f, -0.01f + (y + 0.01f) * 1.12f, z * 1.12f}; }

TEST(CargoLooksPixels, FacesCrateAndBeltsShowWhereTheyAre) {
    REQUIRE_GL();
    Showcase s;
    Pixels shot = s.w.Capture("showcase");
    const PassengerLook& middle = content::PassengerLooks()[2];

    // The shirt of the middle figure is its look's colour, the largest patch of it.
    const Rgba shirt = shot.AtScreen(s.Screen(s.passengers[1]->transform().TransformPoint({0.f, 0.3f, 0.12f})));
    EXPECT_GT(shirt.g, shirt.r + 40) << "the middle figure wears green";

    // The wooden crate's front reads as warm brown.
    const Rgba wood = shot.AtScreen(s.Screen(s.crate->transform().TransformPoint({0.1f, 0.1f, -0.2f})));
    EXPECT_GT(wood.r, wood.g + 20);
    EXPECT_GT(wood.g, wood.b + 20);

    // Along the dotted preview: white dots with gaps between them.
    int on = 0, gaps = 0;
    bool wasOn = false;
    for (size_t i = 2; i + 2 < s.dotted.size(); ++i) {
        for (int k = 0; k < 8; ++k) {
            const Vector3 p = Vec::Lerp(s.dotted[i], s.dotted[i + 1], float(k) / 8.f);
            const Rgba c = shot.AtScreen(s.Screen(p));
            const bool white = c.r > 225 && c.g > 225 && c.b > 225;
            on += white;
            if (wasOn && !white) ++gaps;
            wasOn = white;
        }
    }
    EXPECT_GE(gaps, 12);
    EXPECT_GE(on, 20);
    // The tight strap is red all along its middle.
    int red = 0, samples = 0;
    for (size_t i = 2; i + 2 < s.tight.size(); ++i, ++samples) {
        const Rgba c = shot.AtScreen(s.Screen(s.tight[i]));
        red += c.r > 150 && c.r > c.g + 80 && c.r > c.b + 80;
    }
    EXPECT_EQ(red, samples);

    // Close up on the middle figure's face, as large as a phone shows it when dragged near.
    s.camera->transform().SetPosition({0.f, 1.35f, -1.6f});
    s.camera->transform().LookAt(s.passengers[1]->transform().TransformPoint({0.f, 0.45f, 0.f}));
    Pixels face = s.w.Capture("face");
    // The chin below the smile shows the skin. Light and shade scale the channels alike, so
    // the skin keeps its balance of red to green.
    const Rgba chin = face.AtScreen(s.OnHead(1, Head(0.f, 0.035f, 0.14f)));
    EXPECT_GT(chin.r, chin.b + 25) << "skin is warm";
    EXPECT_NEAR(float(chin.r) / float(std::max(chin.g, 1)), middle.skin.r / middle.skin.g, 0.35f);
    // Each eye: white above the dark pupil.
    for (float side : {-1.f, 1.f}) {
        const Rgba pupil = face.AtScreen(s.OnHead(1, Head(side * 0.052f, 0.144f, 0.16f)));
        const Rgba white = face.AtScreen(s.OnHead(1, Head(side * 0.056f, 0.183f, 0.14f)));
        EXPECT_LT(pupil.Brightness(), 200) << side;
        EXPECT_GT(white.Brightness(), 560) << side;
    }
}


// Every look side by side, seen from the front and from behind: each figure wears its own
// shirt, and the head reads from behind too (hair or hat, no face).
TEST(CargoLooksPixels, EveryLookWearsItsColours) {
    REQUIRE_GL();
    World w({960, 540}, true);
    Camera& camera = w.Stage({0.f, 1.1f, -4.4f}, {0.f, 0.7f, 0.f});

    const auto& looks = content::PassengerLooks();
    std::vector<GameObject*> figures;
    for (size_t i = 0; i < looks.size(); ++i) {
        const float x = (float(i) - float(looks.size() - 1) * 0.5f) * 0.62f;
        GameObject& p = Passenger(w, looks[i], {x, 0.715f, 0.f});
        p.transform().SetRotation(Quat::Euler(0.f, 180.f, 0.f));
        for (Rigidbody* rb : p.GetAllInChildren<Rigidbody>()) rb->SetIsKinematic(true);
        figures.push_back(&p);
    }
    for (const char* side : {"front", "back"}) {
        Pixels shot = w.Capture(std::string("lineup-") + side);
        for (size_t i = 0; i < looks.size(); ++i) {
            // The chest, off the middle so an arm never covers it.
            const Rgba c = shot.AtScreen(camera.WorldToScreenPoint(figures[i]->transform().TransformPoint({0.f, 0.25f, 0.f})));
            const Color want = looks[i].shirt;
            // Lit, so compared by which channel leads rather than by value.
            const int wantTop = want.r >= want.g && want.r >= want.b ? 0 : (want.g >= want.b ? 1 : 2);
            const int got[3] = {c.r, c.g, c.b};
            EXPECT_EQ(int(std::max_element(got, got + 3) - got), wantTop) << looks[i].name << " " << side;
        }
        for (GameObject* p : figures) p->transform().SetRotation(Quat::Identity());  // now their backs
    }
}

// A buckle up close, turned to face along the belt, and a strap leaving it.
TEST(CargoLooksPixels, ABuckleShowsItsMetalAndItsStrap) {
    REQUIRE_GL();
    World w({256, 256}, true);
    Camera& camera = w.Stage({0.1f, 0.12f, -0.55f}, {0.1f, 0.f, 0.f});
    GameObject& connector = w.Create("Connector");
    Transform& rotator = content::DressBeltConnector(connector, content::BeltColor("BeltGreen"));
    rotator.SetLocalEulerAngles({0.f, 90.f, 0.f});  // facing +x, where the other end would be
    content::RegisterBeltMaterials();
    GameObject& strap = w.Create("Strap");
    LineRenderer& line = strap.Add<LineRenderer>();
    line.SetPositions({{0.16f, 0.f, 0.f}, {0.6f, 0.f, 0.f}});
    line.startWidth = line.endWidth = content::kBeltStrapWidth;
    line.textureMode = LineTextureMode::Tile;
    line.SetSharedMaterial(game::NamedMaterials::Find("BeltGreen"));
    Pixels shot = w.Capture("buckle");
    const Rgba plate = shot.AtScreen(camera.WorldToScreenPoint({0.f, 0.07f, -0.03f}));
    EXPECT_LT(std::abs(plate.r - plate.b), 40) << "grey metal";
    EXPECT_GT(plate.Brightness(), 300);
    const Rgba stub = shot.AtScreen(camera.WorldToScreenPoint({0.1f, 0.f, -0.012f}));
    EXPECT_GT(stub.g, stub.r + 50) << "the stub is the strap's green";
}


// The crate kinds side by side, each reading as its material on the face the camera sees.
TEST(CargoLooksPixels, EachCrateKindShowsItsMaterial) {
    REQUIRE_GL();
    World w({720, 320}, true);
    Camera& camera = w.Stage({0.f, 0.9f, -2.4f}, {0.f, 0.2f, 0.f});
    struct Case {
        int variant;
        Vector3 probe;  // on the front face (-z), clear of frames, tape and labels
        const char* kind;
    };
    const Case cases[] = {{0, {0.f, 0.f, -0.226f}, "wood"}, {1, {-0.16f, 0.1f, -0.226f}, "cardboard"},
                          {2, {0.f, 0.13f, -0.226f}, "blue paint"}};
    std::vector<GameObject*> crates;
    for (const Case& c : cases) {
        GameObject& crate = w.Create("Crate");
        content::BuildCrateOfSize(crate, 0.45f, c.variant);
        crate.Get<Rigidbody>()->SetIsKinematic(true);
        crate.transform().SetPosition({-0.7f + 0.7f * float(c.variant), 0.225f, 0.f});
        crates.push_back(&crate);
    }
    Pixels shot = w.Capture("crates");
    for (size_t i = 0; i < crates.size(); ++i) {
        const Rgba px = shot.AtScreen(camera.WorldToScreenPoint(crates[i]->transform().TransformPoint(cases[i].probe)));
        if (cases[i].variant < 2) {
            EXPECT_GT(px.r, px.g + 15) << cases[i].kind;
            EXPECT_GT(px.g, px.b + 25) << cases[i].kind;
        } else {
            EXPECT_GT(px.b, px.r + 60) << cases[i].kind;
        }
    }
}

}  // namespace
}  // namespace looks
