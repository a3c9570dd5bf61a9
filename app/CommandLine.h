#pragma once
// The program's command line. Parsing is separate from running so that every bad input gets
// one clear line and exit code 2 before anything starts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CaptureOption {
    double time = 0.0;  // game seconds
    std::string path;   // PNG file
};

struct Options {
    std::string dataDir;  // empty: the per-user data path
    std::string assetsDir;  // empty: next to the executable, then the source tree
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    uint64_t seed = 0;
    std::vector<CaptureOption> captures;  // --capture T:PATH, in the order given
    std::string inputFile;                // --input FILE: scripted input
    std::string recordFile;               // --record FILE: the run's input and frames, as a script
    bool stateHash = false;
    // --level N: start at the player's level number N (LEVELNUM as the bot prints it; the
    // tutorial levels come first), the level-choosing counters written as reaching it would.
    std::optional<int> startLevel;
    bool autoplay = false;  // --autoplay: the bot plays, through pointer input
    int autoplayLevels = 1;     // --levels N: verdicts before the bot quits
    double autoplaySkill = 1.0;  // --skill S: 0..1
    std::string autoplayDrags = "place";  // --drags place|none|random
    bool autoplayUntilWin = false;  // --until-win: the first win is the last verdict
    bool autoplayStoreBuy = false;        // --store buy: the bot buys looks at the level starts
    bool devTools = false;  // --dev-tools: the testers' debug window and F12 screenshots
    bool physicsStats = false;  // --physics-stats: a line per level of what the physics did
    bool version = false;
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // one line naming the option and what was expected; empty when fine
    bool ok() const { return error.empty(); }
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace app
