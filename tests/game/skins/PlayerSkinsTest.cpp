// The character's catalogue of looks: the stored look at start, stepping around the ends, owned
// looks becoming the selection while locked ones are only previewed, fresh material copies,
// saved lock texts and an empty catalogue.
#include <gtest/gtest.h>

#include "engine/scene/MeshRenderer.h"
#include "game/game_flow/Progress.h"
#include "game/skins/PlayerSkins.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;
using namespace game;

namespace {

struct Look {
    int id;
    bool lockedAtStart = false;
};

// A character with a catalogue of looks, each a hat and a shirt.
struct Catalogue : gametest::GameEnv {
    PlayerSkins* skins = nullptr;
    std::vector<std::shared_ptr<Material>> materials;  // one per look, shared by its parts

    explicit Catalogue(const std::vector<Look>& looks) {
        GameObject& character = engine->CreateObject("Character");
        skins = &character.Add<PlayerSkins>();
        for (const Look& l : looks) {
            SkinContainer skin;
            skin.ID = l.id;
            skin.isStartLocked = l.lockedAtStart;
            auto material = std::make_shared<Material>();
            material->SetMainColor(Color{l.id / 10.f, 0.f, 0.f, 1.f});
            materials.push_back(material);
            for (const char* part : {"Hat", "Shirt"}) {
                GameObject& go = character.CreateChild(std::string(part) + std::to_string(l.id));
                auto& renderer = go.Add<MeshRenderer>();
                skin.skinPack.push_back({Ref<GameObject>(go), Ref<RenderComponent>(renderer), material});
                skins->allDeactivateObjects.emplace_back(go);
            }
            skins->containers.push_back(skin);
        }
    }

    // The ids whose parts are all shown; a look with only some parts shown reads as "part".
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const SkinContainer& s : skins->containers) {
            int on = 0;
            for (const SkinPartContainer& p : s.skinPack) on += p.go->activeSelf() ? 1 : 0;
            if (on == 2) out.push_back(std::to_string(s.ID));
            if (on == 1) out.push_back("part");
        }
        return out;
    }
};

TEST(PlayerSkinsTest, StartFindsTheStoredLookOrStoresTheFirstAndShowsIt) {
    struct Case {
        int stored;  // SkinID at start; -1: nothing stored (reads 0)
        int index;
        int storedAfter;
    };
    for (const Case& c : std::vector<Case>{{7, 0, 3}, {-1, 0, 3}, {5, 1, 5}, {8, 2, 8}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        Catalogue cat({{3}, {5}, {8}});
        if (c.stored >= 0) GlobalParameters::SetSkinID(c.stored);
        cat.engine->Frame();
        int index = -1;
        ASSERT_NE(cat.skins->GetSkinData(index), nullptr);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(GlobalParameters::SkinID(), c.storedAfter);
        EXPECT_EQ(cat.Shown(), std::vector<std::string>{std::to_string(c.storedAfter)});
    }
}

TEST(PlayerSkinsTest, SteppingWrapsAndALockedLookIsPreviewedButNeverStored) {
    Catalogue cat({{3}, {5, true}, {8}});
    cat.engine->Frame();
    struct Step {
        bool next;
        int index;
        int stored;  // SkinID after the step
    };
    const std::vector<Step> steps = {
        {true, 1, 3},   // the locked look is shown; the player keeps wearing 3
        {true, 2, 8},
        {true, 0, 3},   // from the last to the first
        {false, 2, 8},  // and back from the first to the last
        {false, 1, 8},
    };
    for (const Step& s : steps) {
        s.next ? cat.skins->NextSkin() : cat.skins->PreviousSkin();
        int index = -1;
        const SkinContainer* shown = cat.skins->GetSkinData(index);
        EXPECT_EQ(index, s.index);
        EXPECT_EQ(cat.Shown(), std::vector<std::string>{std::to_string(shown->ID)});
        EXPECT_EQ(GlobalParameters::SkinID(), s.stored) << "at index " << s.index;
    }
}

TEST(PlayerSkinsTest, EachShowingGivesTheShownPartsFreshCopiesOfTheirMaterials) {
    Catalogue cat({{3}, {5}});
    cat.engine->Frame();
    RenderComponent& hat = *cat.skins->containers[0].skinPack[0].renderer;
    ASSERT_TRUE(hat.hasOwnMaterial());
    hat.material().SetMainColor(Color::White());  // the copy is the part's own
    EXPECT_EQ(cat.materials[0]->MainColor(), (Color{0.3f, 0.f, 0.f, 1.f}));
    cat.skins->UpdateSelected();
    EXPECT_EQ(hat.material().MainColor(), (Color{0.3f, 0.f, 0.f, 1.f}));
}

TEST(PlayerSkinsTest, ASavedLockTextThatIsNeitherTrueNorFalseReadsAsTheStartLockAndIsNamed) {
    struct Case {
        const char* stored;  // null: nothing stored
        bool lockedAtStart, locked, warns;
    };
    const std::vector<Case> cases = {
        {nullptr, true, true, false}, {"False", true, false, false}, {"True", false, true, false},
        {"yes", true, true, true},    {"", false, false, true},
    };
    for (const Case& c : cases) {
        gametest::GameEnv env;
        SkinContainer skin;
        skin.ID = 12;
        skin.isStartLocked = c.lockedAtStart;
        if (c.stored) Prefs::SetString("SKIN_LOCKED_12", c.stored);
        LogCapture log;
        EXPECT_EQ(skin.isLocked(), c.locked) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(log.Contains(LogLevel::Warning, "\"SKIN_LOCKED_12\""), c.warns) << (c.stored ? c.stored : "(none)");
    }
}

TEST(PlayerSkinsTest, AnEmptyCatalogueStoresAndShowsNothing) {
    Catalogue cat({});
    LogCapture log;
    cat.engine->Frame();
    cat.skins->NextSkin();
    cat.skins->PreviousSkin();
    cat.skins->UpdateSelected();
    int index = -1;
    EXPECT_EQ(cat.skins->GetSkinData(index), nullptr);
    EXPECT_FALSE(Prefs::HasKey("SkinIDG"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no looks"));
}

}  // namespace
