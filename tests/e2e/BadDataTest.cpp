// Bad data through the program, as a new user would break it: one asset of a copied assets
// folder changed at a time, the bot playing one level on a data directory that already holds
// saved progress. A configuration the game cannot do without stops the run at start with one
// line naming the file and what is wrong, exit code 1, and the saved progress untouched; one it
// can do without is one error line naming its file, and the level is played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

fs::path TempPath(const std::string& stem) {
    static std::mt19937_64 rng(std::random_device{}());
    return fs::temp_directory_path() / ("liftload-baddata-" + stem + "-" + std::to_string(rng()));
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> ErrorLines(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("error:", 0) == 0) out.push_back(line);
    return out;
}

constexpr const char* kRemove = nullptr;  // the case deletes the file

struct Case {
    const char* file;  // under Configs/
    const char* text;  // the file's new content, or kRemove
    int code;
    std::vector<const char*> fragments;  // in the one error line, besides the file's path
};

}  // namespace

TEST(BadDataProgram, EachBrokenConfigurationStopsWithOneLineOrIsGoneWithoutAndNeverTouchesTheProgress) {
    const fs::path shipped = fs::path(LIFTLOAD_SOURCE_DIR) / "assets";
    const fs::path saved = TempPath("saved");
    // Saved progress as a player has it: the terms accepted and a level played.
    e2e::RunResult first = e2e::Exec("--headless --autoplay --levels 1 --seed 1 --data-dir " + saved.string());
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_TRUE(fs::exists(saved / "prefs.sqlite"));
    const std::string progress = Bytes(saved / "prefs.sqlite");

    const char* notAConfig = "занято не конфигом";
    const std::vector<Case> cases = {
        // Of another class: the lookup answers none; once, a behaviour dereferenced it.
        {"GameConfig.json", R"({"$type": "LevelsConfig"})", 1,
         {"Имя конфига Main.Configuration.GameConfig ", notAConfig, "\"LevelsConfig\""}},
        {"LevelsConfig.json", R"({"$type": "GameConfig"})", 1,
         {"Имя конфига Main.Configuration.LevelsConfig ", notAConfig, "\"GameConfig\""}},
        {"PopupsConfig.json", R"({"$type": "LevelsConfig"})", 1,
         {"Имя конфига Main.Configuration.PopupsConfig ", notAConfig, "\"LevelsConfig\""}},
        // Missing: once, the game waited at its first popup.
        {"PopupsConfig.json", kRemove, 1, {"Имя конфига Main.Configuration.PopupsConfig ", notAConfig, "no such file"}},
        {"GameConfig.json", kRemove, 1, {"Имя конфига Main.Configuration.GameConfig ", notAConfig, "no such file"}},
        {"LevelsConfig.json", R"({"$type": "LevelsConfig", )", 1, {"invalid JSON"}},
        {"GameConfig.json", "{}", 1, {"$type"}},
        {"PopupsConfig.json", "[]", 1, {"$type"}},
        {"GameConfig.json", R"({"$type": "GameConfig", "targetFrameRate": "fast"})", 1, {"$.targetFrameRate", "integer"}},
        {"PopupsConfig.json", R"({"$type": "PopupsConfig", "Popups": 3})", 1, {"$.Popups", "array"}},
        {"LevelsConfig.json", R"({"$type": "LevelsConfig", "tutorial": []})", 1, {"$.main", "no levels"}},
        // Every win asks the unlocks for the next skin.
        {"UnlockConfig.json", R"({"$type": "GameConfig"})", 1,
         {"Имя конфига Main.Configuration.UnlockConfig ", notAConfig, "\"GameConfig\""}},
        // The scenery's variants are looked up in it whenever a variant object starts.
        {"VisualConfig.json", kRemove, 1, {"Имя конфига Main.Configuration.VisualConfig ", "no such file"}},
        // A sound catalogue: silent, never a stop.
        {"SoundEffects.json", kRemove, 0, {"sound catalogue", "missing"}},
        {"SoundMusic.json", "{", 0, {"invalid JSON", "sound catalogue"}},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.file) + " " + (c.text ? c.text : "removed");
        SCOPED_TRACE(label);
        const fs::path assets = TempPath("assets"), data = TempPath("data");
        fs::copy(shipped, assets, fs::copy_options::recursive);
        fs::copy(saved, data, fs::copy_options::recursive);
        const fs::path file = assets / "Configs" / c.file;
        if (c.text)
            std::ofstream(file, std::ios::trunc) << c.text;
        else
            fs::remove(file);

        // A game that waits forever ends at the time limit (of the game's clock) with no verdict.
        e2e::RunResult r = e2e::Exec("--headless --autoplay --levels 1 --seed 1 --seconds 300 --assets " + assets.string() +
                                     " --data-dir " + data.string());
        EXPECT_EQ(r.code, c.code) << "(a signal reads as 128 and more)\n" << r.err;
        const std::vector<std::string> errors = ErrorLines(r.err);
        EXPECT_EQ(errors.size(), 1u) << r.err;
        const std::string line = errors.empty() ? std::string() : errors[0];
        EXPECT_NE(line.find(file.string() + ": "), std::string::npos) << line;
        for (const char* f : c.fragments) EXPECT_NE(line.find(f), std::string::npos) << f << " in: " << line;
        if (c.code == 0)
            EXPECT_NE(r.out.rfind("level ", 0), std::string::npos) << "a level is played to its verdict:\n" << r.out;
        else
            EXPECT_TRUE(Bytes(data / "prefs.sqlite") == progress) << "the saved progress changed";

        std::error_code ec;
        fs::remove_all(assets, ec);
        fs::remove_all(data, ec);
    }
    std::error_code ec;
    fs::remove_all(saved, ec);
}
