// The store through the program: taps on the start popup's bag, the rockets' tab and the buy
// button buy a rocket look when the coins pay for it (the coins drop by its price, the look is
// stored as owned and worn, and the level then played shows it), and buy nothing when they do
// not; the bot's store mode buys the cheapest look it can afford, one per level start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/store/Prefs.h"
#include "tests/e2e/Captures.h"
#include "tests/e2e/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefsStore;

// A save past the terms and the tutorial, holding `coins`: the game opens on the start popup
// of its first main level.
void Save(const fs::path& dir, int coins) {
    auto prefs = PrefsStore::Open(dir);
    prefs->SetInt("LicenseAccept", 1);
    prefs->SetInt("LevelNumberT", 2);
    prefs->SetString("CoInS_Counter", std::to_string(coins));
}

// Design pixels of the shipped popups: the start popup's bag and PLAY, the store's rockets
// tab, buy and close buttons.
constexpr const char* kShopping =
    "4.0 down 250 345\n4.05 up 250 345\n"    // the bag
    "5.5 down 746 918\n5.55 up 746 918\n"    // Rockets
    "6.5 down 540 235\n6.55 up 540 235\n"    // buy
    "7.5 down 1010 1770\n7.55 up 1010 1770\n"  // close
    "8.5 down 540 345\n8.55 up 540 345\n";   // PLAY

std::string Pref(const fs::path& dir, const std::string& key) {
    auto prefs = PrefsStore::Open(dir);
    return prefs->HasKey(key) ? prefs->GetString(key) : "absent";
}

TEST(StorePurchaseTest, TapsBuyARocketLookWhenTheCoinsPayForItAndNothingOtherwise) {
    struct Case {
        int coins;
        bool buys;
    };
    e2e::TempDirs dirs("liftload-store-");
    for (const Case& c : {Case{250, true}, Case{150, false}}) {
        SCOPED_TRACE(c.coins);
        const fs::path dir = dirs.Make();
        Save(dir, c.coins);
        std::ofstream(dir / "taps.txt") << kShopping;
        const fs::path capture = dir / "level.png";
        const e2e::RunResult r = e2e::Exec("--headless --seconds 10 --data-dir " + dir.string() + " --input " +
                                           (dir / "taps.txt").string() + " --capture 9.8:" + capture.string());
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Pref(dir, "CoInS_Counter"), std::to_string(c.buys ? c.coins - 200 : c.coins));
        EXPECT_EQ(Pref(dir, "Rocket_locked_RocketCandy"), c.buys ? "False" : "absent");
        EXPECT_EQ(Pref(dir, "RocketCandy_locked"), c.buys ? "False" : "absent");
        EXPECT_EQ(Pref(dir, "Selected_RocketSkin_ID"), c.buys ? "RocketCandy" : "RocketClassic");
        EXPECT_EQ(Pref(dir, "SelectedPlayerID_Rocket"), c.buys ? "RocketCandy" : "absent");
        std::ifstream analytics(dir / "analytics.jsonl");
        const std::string reports((std::istreambuf_iterator<char>(analytics)), {});
        EXPECT_NE(reports.find("level_start"), std::string::npos) << "PLAY after the store did not start the level";
        EXPECT_EQ(reports.find("\"buy\"") != std::string::npos, c.buys) << reports;
        // The nose of the rocket on the pad: the candy look's is teal, the classic one's red.
        const engine::Color nose = e2e::MeanColour(capture, 510, 200, 570, 300);
        EXPECT_EQ(nose.g > nose.r, c.buys) << "nose (" << nose.r << ", " << nose.g << ", " << nose.b << ")";
        if (const char* keep = std::getenv("LIFTLOAD_TEST_CAPTURES"))
            fs::copy_file(capture, fs::path(keep) / ("store-" + std::to_string(c.coins) + ".png"), fs::copy_options::overwrite_existing);
    }
}

TEST(StorePurchaseTest, TheBotsStoreModeBuysTheCheapestLookItCanAffordAtEachLevelStart) {
    e2e::TempDirs dirs("liftload-store-bot-");
    const fs::path dir = dirs.Make();
    Save(dir, 400);
    const e2e::RunResult r =
        e2e::Exec("--headless --autoplay --store buy --levels 2 --skill 1 --seed 1 --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    const std::regex buy(R"(buy (\w+) (\d+) (\d+))");
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, buy)) lines.push_back(line);
    // 400 coins: the passengers' first look for 150 before the first level; the rocket's for
    // 200 before the second (the first win's coins added); then too few for another.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], "buy PassengerAstronaut 150 250");
    EXPECT_EQ(lines[1].rfind("buy RocketCandy 200 ", 0), 0u) << lines[1];
    EXPECT_EQ(Pref(dir, "Selected_PlayerSkin_ID"), "PassengerAstronaut");
    EXPECT_EQ(Pref(dir, "Selected_RocketSkin_ID"), "RocketCandy");
}

}  // namespace
