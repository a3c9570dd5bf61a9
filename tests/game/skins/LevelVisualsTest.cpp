// The launch site's scenery: the selected variant and its cycling, the objects of each variant,
// the painter with its palettes, and the level's fog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/RenderSettings.h"
#include "game/game_flow/Configs.h"
#include "game/skins/FogParameters.h"
#include "game/skins/LevelPainter.h"
#include "game/skins/LevelVisuals.h"
#include "game/skins/ThemeScenery.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;
using namespace game;

namespace {

constexpr int kNone = -99;  // no stored index

// A visual configuration of variants "Looks/<name>", and any palettes, written for the test.
struct VisualsEnv : gametest::GameEnv {
    std::filesystem::path root = dir / "assets";

    VisualsEnv(const std::vector<std::string>& variants, const std::string& fromStart) {
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(root / "Looks");
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& v : variants) list.push_back("Looks/" + v);
        for (std::string look : {"V0", "V1", "V2", "Extra", "A", "B", "C"})
            std::ofstream(root / ("Looks/" + look + ".json")) << R"({"$type": "VisualData"})";
        std::ofstream(root / "Configs/VisualConfig.json")
            << nlohmann::json{{"$type", "VisualConfig"}, {"_allVisualVatiantsInGame", list}, {"_selectedFromStart", "Looks/" + fromStart}}
                   .dump();
        Resources::SetRoot(root);
        Resources::Clear();
        RegisterGameAssetTypes();
    }
    ~VisualsEnv() {
        engine.reset();
        Resources::Clear();
    }

    static VisualData* Look(const std::string& name) { return dynamic_cast<VisualData*>(Resources::Load("Looks/" + name)); }
    static std::string Name(const VisualData* v) {
        for (std::string name : {"V0", "V1", "V2", "Extra"})
            if (v == Look(name)) return name;
        return "none";
    }
    // `entries`: look and material name, in palette order.
    LevelPalette* Palette(const std::vector<std::pair<std::string, std::string>>& entries) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [look, material] : entries) list.push_back({{"data", "Looks/" + look}, {"material", {{"name", material}}}});
        std::ofstream(root / "Palette.json") << nlohmann::json{{"$type", "LevelPalette"}, {"Visuals", list}}.dump();
        return dynamic_cast<LevelPalette*>(Resources::Load("Palette"));
    }
};

TEST(VisualManagerTest, SelectedVariantAndTheNextOneFromWhatIsStored) {
    struct Case {
        std::vector<std::string> variants;
        std::string fromStart;
        int stored;              // the saved index at start, or kNone
        std::string selected;    // what SelectedVisual reads
        int storedAfterNext;     // the saved index after NextVisual, or kNone
    };
    const std::vector<std::string> three = {"V0", "V1", "V2"};
    const std::vector<Case> cases = {
        {three, "V0", kNone, "V0", 1},    // a fresh installation
        {three, "Extra", kNone, "Extra", 1},  // the start variant is not in the list: the second entry next
        {three, "V1", -1, "V1", 2},
        {three, "V0", 1, "V1", 2},
        {three, "V0", 2, "V2", 0},        // around the end
        {three, "V1", 3, "V1", 2},        // the list was shortened by an update: the start variant
        {three, "V1", -2, "V1", 2},       // a damaged save: likewise
        {{"V0"}, "V0", 0, "V0", 0},
        {{}, "Extra", kNone, "Extra", kNone},  // nothing to cycle through: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromStart + " stored " + std::to_string(c.stored) + ", " + std::to_string(c.variants.size()) + " variants");
        VisualsEnv env(c.variants, c.fromStart);
        if (c.stored != kNone) Prefs::SetInt(VisualManager::Key, c.stored);
        EXPECT_EQ(VisualsEnv::Name(VisualManager::SelectedVisual()), c.selected);

        std::vector<std::string> told;
        Connection listening = VisualManager::VisualChanged().Subscribe([&](VisualData* v) { told.push_back(VisualsEnv::Name(v)); });
        VisualManager::NextVisual();
        const int after = Prefs::HasKey(VisualManager::Key) ? Prefs::GetInt(VisualManager::Key) : kNone;
        EXPECT_EQ(after, c.storedAfterNext == kNone ? c.stored : c.storedAfterNext);
        if (c.storedAfterNext == kNone) {
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_EQ(told, std::vector<std::string>{c.variants[c.storedAfterNext]});
            EXPECT_EQ(VisualsEnv::Name(VisualManager::SelectedVisual()), c.variants[c.storedAfterNext]);
        }
    }
}

TEST(VisualManagerTest, AVariantMissingFromTheListIsRefusedWithItsNameAndNothingChanges) {
    VisualsEnv env({"V0", "V1", "V2"}, "V0");
    VisualManager::SetSelectedVisual(VisualsEnv::Look("V2"));
    int told = 0;
    Connection listening = VisualManager::VisualChanged().Subscribe([&](VisualData*) { ++told; });
    LogCapture log;
    VisualManager::SetSelectedVisual(VisualsEnv::Look("Extra"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Виузал Extra не задан в конфигах как используемый в игре!"));
    EXPECT_EQ(Prefs::GetInt(VisualManager::Key), 2);
    EXPECT_EQ(told, 0);
}

TEST(VisualVariantTest, EachObjectShowsOnlyWhileItsVariantIsSelectedFromItsFirstFrameOn) {
    VisualsEnv env({"V0", "V1", "V2"}, "V1");
    std::vector<VisualVariant*> objects;
    for (std::string look : {"V0", "V1", "V2", "V1", ""}) {  // the last has no variant
        auto& v = env.engine->CreateObject("Scenery " + look).Add<VisualVariant>();
        v._visual = look.empty() ? nullptr : VisualsEnv::Look(look);
        objects.push_back(&v);
    }
    auto shown = [&] {
        std::vector<bool> out;
        for (VisualVariant* v : objects) out.push_back(v->gameObject().activeSelf());
        return out;
    };
    env.engine->Frame();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, true, false}));
    VisualManager::NextVisual();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, false, false}));
    VisualManager::NextVisual();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));

    for (VisualVariant* v : objects) Destroy(v->gameObject());
    env.engine->Frame();
    EXPECT_EQ(VisualManager::VisualChanged().SubscriberCount(), 0u);  // gone objects hear nothing more
}

// The launch site wears the theme on show: wins move the themes on, and the variant of the
// shown one is selected and stored; a theme without a variant changes nothing.
TEST(ThemeSceneryTest, TheSelectedVariantFollowsTheThemeOnShow) {
    VisualsEnv env({"V0", "V1", "V2"}, "V0");
    std::vector<std::unique_ptr<StoreVisualData>> themes;
    for (std::string look : {"V0", "V1", "", "V2"}) {
        auto& t = *themes.emplace_back(std::make_unique<StoreVisualData>());
        t.id = "theme " + look;
        t.lockType = LockType::LevelProgressCountNotStore;
        t.priceValue = 1;
        t.isStartLocked = themes.size() > 1;
        if (!look.empty()) t.data = AssetRef<VisualData>("Looks/" + look, VisualsEnv::Look(look));
    }
    GameObject& site = env.engine->CreateObject("Site");
    site.SetActive(false);
    auto& handler = site.Add<VisualHandler>();
    for (const auto& t : themes) handler._themes.push_back(t.get());
    site.Add<ThemeScenery>();
    site.SetActive(true);
    std::vector<VisualVariant*> variants;
    for (std::string look : {"V0", "V1", "V2"}) {
        variants.push_back(&env.engine->CreateObject("Scenery " + look).Add<VisualVariant>());
        variants.back()->_visual = VisualsEnv::Look(look);
    }
    auto shown = [&] {
        std::string out;
        for (VisualVariant* v : variants)
            if (v->gameObject().activeSelf()) out += VisualsEnv::Name(v->Visual());
        return out;
    };
    env.engine->Frame();
    EXPECT_EQ(shown(), "V0");
    const char* afterWin[] = {"V1", "V1", "V2", "V0"};  // the third theme has no variant
    const int stored[] = {1, 1, 2, 0};
    for (int win = 0; win < 4; ++win) {
        StoreBaseHandler::CheckProgress([] { VisualHandler::ShowThemeInProgress(); });
        EXPECT_EQ(shown(), afterWin[win]) << win;
        EXPECT_EQ(Prefs::GetInt(VisualManager::Key), stored[win]) << win;
    }
}

// ---------------------------------------------------------------- the painter

struct PaintedLevel {
    GameObject* root = nullptr;
    LevelPainter* painter = nullptr;
    std::shared_ptr<Material> built = std::make_shared<Material>();  // what every renderer starts with

    // Paintables of looks A (with a child renderer), B, C and an inactive A, under one root that
    // is still inactive so that the painter can be set up before it becomes active.
    explicit PaintedLevel(Engine& engine) {
        root = &engine.CreateObject("Level");
        root->SetActive(false);
        auto paintable = [&](const std::string& name, const std::string& look, bool active) {
            GameObject& go = root->CreateChild(name);
            go.Add<MeshRenderer>().SetSharedMaterial(built);
            go.CreateChild("Trim").Add<MeshRenderer>().SetSharedMaterial(built);
            go.Add<Paintable>()._visual = VisualsEnv::Look(look);
            go.SetActive(active);
        };
        paintable("Ground", "A", true);
        paintable("Wall", "B", true);
        paintable("Tower", "C", true);
        paintable("Hidden", "A", false);
        painter = &root->Add<LevelPainter>();
    }
    // The material name of each renderer, by paintable: "" for the one it was built with.
    std::vector<std::string> Materials() const {
        std::vector<std::string> out;
        for (std::string name : {"Ground", "Ground/Trim", "Wall", "Wall/Trim", "Tower", "Tower/Trim", "Hidden"}) {
            const std::shared_ptr<Material>& m = root->Find(name)->Get<MeshRenderer>()->sharedMaterial();
            out.push_back(m == built ? "" : m->name);
        }
        return out;
    }
};

std::shared_ptr<Material> Named(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    NamedMaterials::Register(name, m);
    return m;
}

TEST(LevelPainterTest, EachPaintableOfAnActiveBranchTakesTheLastPaletteEntryOfItsLook) {
    VisualsEnv env({"V0"}, "V0");
    for (const char* name : {"Red", "Blue", "Green"}) Named(name);
    PaintedLevel level(*env.engine);
    level.painter->Palette = env.Palette({{"A", "Red"}, {"B", "Blue"}, {"A", "Green"}});
    level.root->SetActive(true);
    EXPECT_EQ(level.Materials(), (std::vector<std::string>{"Green", "Green", "Blue", "Blue", "", "", ""}));
}

TEST(LevelPainterTest, PaintsWhenItBecomesActiveOnlyWithTheConfigAndAPalette) {
    struct Case {
        bool useConfig, palette, paint;  // paint: Paint() is called after it became active
        bool painted;
    };
    const std::vector<Case> cases = {
        {true, true, false, true},
        {false, true, false, false},
        {false, true, true, true},
        {true, false, false, false},  // no palette: nothing is painted, and nothing breaks
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.useConfig ? "config" : "no config") + (c.palette ? ", palette" : ", no palette") +
                     (c.paint ? ", Paint" : ""));
        VisualsEnv env({"V0"}, "V0");
        Named("Red");
        PaintedLevel level(*env.engine);
        level.painter->_useConfig = c.useConfig;
        if (c.palette) level.painter->Palette = env.Palette({{"B", "Red"}});
        LogCapture log;
        level.root->SetActive(true);
        if (c.paint) level.painter->Paint();
        EXPECT_EQ(level.Materials()[2], c.painted ? "Red" : "");
        EXPECT_EQ(log.Contains(LogLevel::Warning, "no palette"), !c.palette && (c.useConfig || c.paint));
    }
}

TEST(FogParametersTest, SwitchesTheSceneFogOnWithItsSettingsOrOff) {
    gametest::GameEnv env;
    FogParameters fog{true, Color{0.2f, 0.3f, 0.4f, 1.f}, 12.f, 80.f};
    fog.Apply();
    const RenderSettings& scene = RenderSettings::Current();
    EXPECT_TRUE(scene.fog);
    EXPECT_EQ(scene.fogColor.g, 0.3f);
    EXPECT_EQ(scene.fogStartDistance, 12.f);
    EXPECT_EQ(scene.fogEndDistance, 80.f);
    FogParameters{}.Apply();
    EXPECT_FALSE(scene.fog);
}

}  // namespace
