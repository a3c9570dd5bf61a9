// The skins the content dresses against the shipped unlock configuration: every record has its
// look in the templates and its pictures painted, and a passenger keeps a bare body on every
// bone under one outfit per look.
#include <gtest/gtest.h>

#include <set>

#include "content/PhysicsTemplates.h"
#include "content/SkinContent.h"
#include "engine/assets/Resources.h"
#include "game/game_flow/Configs.h"
#include "game/skins/SkinHandlers.h"
#include "tests/game/looks/LooksKit.h"

namespace looks {
namespace {

// Both tests read the real assets folder of the source tree, unlike tests that write their own
// configuration, so editing the shipped unlock data can change their results.
struct SkinContentTest : ::testing::Test {
    World w;
    SkinContentTest() {
        Resources::SetRoot(std::filesystem::path(LIFTLOAD_SOURCE_DIR) / "assets");
        Resources::Clear();
        game::RegisterGameAssetTypes();
    }
};

TEST_F(SkinContentTest, EveryConfiguredSkinIsDressedAndPainted) {
    content::RegisterSkinPictures();
    const auto& skins = game::ConfigHandler::Unlock()->Skins();
    // Ids of both kinds go into one set, so the check runs one way: a configured skin needs a
    // look, but a look with no record passes.
    std::set<std::string> dressed;
    for (const auto* list : {&content::PassengerSkins(), &content::RocketSkins()})
        for (const content::SkinLook& s : *list) dressed.insert(s.id);
    // Stops here on a short list, since an empty one would let the loop below pass without
    // checking a record.
    ASSERT_GE(skins.size(), 10u);
    int unlockedPassengers = 0, unlockedRockets = 0;
    for (const game::UnlockSkinData& s : skins) {
        SCOPED_TRACE(s.ID);
        EXPECT_TRUE(dressed.count(s.ID));
        EXPECT_NE(s.Visual.Get(), nullptr);
        EXPECT_NE(game::SkinPictures::Find(s.sprite), nullptr);
        EXPECT_NE(game::SkinPictures::Find(s.spriteBackground), nullptr);
        // Any kind other than Rocket counts as a passenger here.
        if (!s.IsLockedAtStart) ++(s.SkinType == game::SkinType::Rocket ? unlockedRockets : unlockedPassengers);
    }
    EXPECT_EQ(unlockedPassengers, 1);
    EXPECT_EQ(unlockedRockets, 1);
    // The next reward alternates kinds down the list, so both kinds come early.
    auto locked = game::ConfigHandler::Unlock()->GetLockedSkins();
    ASSERT_GE(locked.size(), 2u);
    EXPECT_NE(locked[0]->SkinType, locked[1]->SkinType);
}

TEST_F(SkinContentTest, APassengerKeepsItsBodyOnEveryBoneUnderOneOutfitPerLook) {
    GameObject& root = w.Create("Passenger");
    content::BuildHumanoidRagdoll(root);
    // Dressing comes after the ragdoll is built, because the outfits hang under its bones.
    content::DressPassengerSkins(root, content::PassengerLooks().front());
    for (int i = 0; i < content::kRagdollBoneCount; ++i) {
        SCOPED_TRACE(content::kRagdollBoneNames[size_t(i)]);
        GameObject* bone = content::FindRagdollBone(root, i);
        ASSERT_NE(bone, nullptr);
        int bodies = 0;
        std::set<const game::VisualData*> looks;
        // Only direct children of the bone are looked at, and one with neither the body's name nor
        // an observer is ignored.
        for (Transform* c : bone->transform().children()) {
            GameObject& child = c->gameObject();
            if (child.name == "Body") {
                ++bodies;
                EXPECT_EQ(child.Get<game::PlayerSkinObserver>(), nullptr) << "the body never hides";
            } else if (auto* observer = child.Get<game::PlayerSkinObserver>()) {
                looks.insert(observer->Visual());
            }
        }
        EXPECT_EQ(bodies, 1);
        // The set drops repeats, so two outfits sharing a visual leave it short. A null visual
        // does count: with three skins, two visuals and a null still make three, hence the
        // separate null check.
        EXPECT_EQ(looks.size(), content::PassengerSkins().size());
        EXPECT_FALSE(looks.count(nullptr));
    }
}

}  // namespace
}  // namespace looks
