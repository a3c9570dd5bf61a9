/*
 * Turns the argument list into an Options struct or a one-line error, and holds the help text.
 * ParseCommandLine walks the arguments once from left to right; an option with a value fetches it
 * through a local lambda, and the number parsers and range checks decide whether it is accepted.
 * The first bad argument ends the walk, while the rule that ties the bot's options to --autoplay
 * waits until the walk is over. Nothing is printed and no file is touched here: errors travel back
 * in the result, and RunGame acts on the options.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace app {

namespace {
// The check on where from_chars stopped makes the whole text count: "12x" reads 12, stops at the x
// and fails. Empty text and a value too large for 64 bits fail through the error code. Use out
// only after a true result, since "12x" has already written 12 into it.
bool ParseInt(const std::string& s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// Signed text is refused, "-1" and "+1" alike; the emptiness test comes first because the next one
// reads the first character.
bool ParseUnsigned(const std::string& s, uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// from_chars also reads "inf" and "nan", so finiteness is checked here. A NaN would slip through
// the callers' range checks, because both s < 0 and s > 1 are false for it. Exponents are fine:
// "1e3" gives 1000.
bool ParseDouble(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

// The defaults quoted here are typed by hand and must be kept equal to the initialisers in
// Options, such as 1 for --levels and place for --drags.
std::string HelpText() {
    return "usage: liftload [options]\n"
           "  --data-dir DIR     saved progress, analytics and notifications (default: the per-user data path)\n"
           "  --assets DIR       assets root (default: next to the program, then the source tree)\n"
           "  --headless         no window and no audio device; a virtual clock; draws only for --capture\n"
           "  --frames N         quit after N frames\n"
           "  --seconds S        quit after S seconds of game time\n"
           "  --seed N           seed of the shared random generator (default 0)\n"
           "  --input FILE       scripted input: one event a line, `time down|move|up x y` or `time key NAME`\n"
           "                     (game seconds; design pixels 1080 x 1920, origin bottom left; # comments), and\n"
           "                     `time frame SECONDS`: a recorded frame, which a headless replay steps as recorded\n"
           "  --record FILE      write the run's input (the window's, a script's or the bot's) and every frame's\n"
           "                     time into FILE as an --input script: --headless --input FILE, the same --seed, on\n"
           "                     a copy of the data directory the run started from, plays the same game\n"
           "  --level N          start at the player's level number N, as --autoplay prints it (1 and 2 are the\n"
           "                     tutorial levels; past the last main level the game goes round again from the\n"
           "                     first), the saved level counters set as a player reaching it would have them\n"
           "  --capture T:PATH   write a PNG of the frame at game time T (seconds) at 1080 x 1920, also\n"
           "                     headless; may be given more than once\n"
           "  --autoplay         the bot plays through pointer input, printing `level <LEVELNUM> <win|lose> <seconds>`\n"
           "                     per verdict (a loss then names its cause: fuel, belts or fell; a win the fuel\n"
           "                     left in the tank, 0 to 1), after a win that shows the unlock popup\n"
           "                     `unlock <percent> <game time>`, and quits after --levels verdicts\n"
           "  --levels N         with --autoplay: verdicts before quitting (default 1)\n"
           "  --until-win        with --autoplay: quit at the first win's verdict (its popup left open), even\n"
           "                     before --levels verdicts\n"
           "  --skill S          with --autoplay: 0 to 1; 1 taps over the best zone, lower taps later, 0 never (default 1)\n"
           "  --drags MODE       with --autoplay, the cargo before LAUNCH: place (each shipment tidied into place,\n"
           "                     the default), none (LAUNCH untouched) or random (one or two drags of random handles\n"
           "                     by up to 0.15 m each way)\n"
           "  --store MODE       with --autoplay: off (the default) or buy (at each level's start the bot opens the\n"
           "                     store when the coins pay for a look, buys the cheapest, prints\n"
           "                     `buy <ID> <price> <coins left>` and closes the store)\n"
           "  --physics-stats    at each verdict print `physics <LEVELNUM> joint_gap_max <m> cargo_moved_max <m>`:\n"
           "                     the widest a fixed or character joint came apart over the level, and the farthest\n"
           "                     a bone of the cargo strayed in the rocket's frame from LAUNCH to the verdict (the\n"
           "                     second after each penalty or jolt left out, the cargo's poses taken afresh after it)\n"
           "  --dev-tools        the testers' tools: a hidden debug window (three quick taps on the top left\n"
           "                     corner; restart, next level, god mode, coins) and F12 for a screenshot\n"
           "                     Screen<date>.png in the data directory\n"
           "  --state-hash       at exit print `state <16 hex digits>`, a hash of the scene and the saved data\n"
           "  --version          print the version and exit\n"
           "  --help             print this help and exit\n";
}

// On an error the returned options hold whatever was read up to that point, so callers must check
// ok() before using them. A repeated option overwrites its earlier value, except --capture, which
// adds one more entry each time.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // The stored values cannot tell an option left out from one given its default, as in "--levels
    // 1", so these flags remember what was typed for the check after the loop.
    bool levelsGiven = false, skillGiven = false, dragsGiven = false, untilWinGiven = false, storeGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            // A following argument that starts with "--" and is longer than that counts as the
            // next option, so "--data-dir --headless" reports a missing directory. A single dash
            // passes, which lets "--frames -5" reach the range check and its more exact message.
            if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2)) {
                r.error = a + ": expected " + what;
                return nullptr;
            }
            // Moves the loop's index as well, so the value is not read again as an option. The
            // pointer refers into args.
            return &args[++i];
        };
        if (a == "--data-dir") {
            auto* v = value("a directory");
            if (!v) return r;
            // An empty dataDir means the per-user path, so an empty value, say from an unset shell
            // variable, would quietly run on the player's real data.
            if (v->empty()) {
                r.error = "--data-dir: expected a directory, got an empty path";
                return r;
            }
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto* v = value("a directory");
            if (!v) return r;
            // An empty path is let through here and acts as if the option were absent:
            // ResolveAssetsDir then searches the default places.
            o.assetsDir = *v;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            auto* v = value("a whole number of frames");
            if (!v) return r;
            int64_t n;
            // n has no initial value, so the parse must come first: when it fails, the comparison
            // is skipped.
            if (!ParseInt(*v, n) || n < 1) {
                r.error = "--frames: expected a whole number of frames of at least 1, got '" + *v + "'";
                return r;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            auto* v = value("a number of seconds");
            if (!v) return r;
            double s;
            if (!ParseDouble(*v, s) || s <= 0) {
                r.error = "--seconds: expected a positive number of seconds, got '" + *v + "'";
                return r;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            auto* v = value("a whole number");
            if (!v) return r;
            if (!ParseUnsigned(*v, o.seed)) {
                r.error = "--seed: expected a whole number from 0 to 18446744073709551615, got '" + *v + "'";
                return r;
            }
        } else if (a == "--input") {
            auto* v = value("a file of scripted input");
            if (!v) return r;
            // RunGame takes an empty name as no script at all, so the run would start without the
            // input that was asked for.
            if (v->empty()) {
                r.error = "--input: expected a file of scripted input, got an empty path";
                return r;
            }
            o.inputFile = *v;
        } else if (a == "--level") {
            auto* v = value("a level number");
            if (!v) return r;
            int64_t n;
            // The upper limit keeps the cast to int below lossless and bounds the loop in
            // WriteStartLevel, which may draw once per level already won.
            if (!ParseInt(*v, n) || n < 1 || n > 1000000) {
                r.error = "--level: expected a level number from 1 to 1000000, got '" + *v + "'";
                return r;
            }
            o.startLevel = static_cast<int>(n);
        } else if (a == "--record") {
            auto* v = value("a file to record the run into");
            if (!v) return r;
            if (v->empty()) {
                r.error = "--record: expected a file to record the run into, got an empty path";
                return r;
            }
            o.recordFile = *v;
        } else if (a == "--capture") {
            auto* v = value("TIME:PATH (game seconds, then the PNG file)");
            if (!v) return r;
            // The time ends at the first colon; the path may hold more of them.
            const size_t colon = v->find(':');
            CaptureOption c;
            // The npos test must stay first, since the later ones compute with colon.
            // "2.5:C:/a.png" gives time 2.5 and path "C:/a.png"; "3:" has its colon at 1 and size
            // 2, so 1 + 1 >= 2 refuses the missing path.
            if (colon == std::string::npos || !ParseDouble(v->substr(0, colon), c.time) || c.time < 0 ||
                colon + 1 >= v->size()) {
                r.error = "--capture: expected TIME:PATH (game seconds, 0 or more, a colon, then the PNG file), got '" +
                          *v + "'";
                return r;
            }
            c.path = v->substr(colon + 1);
            o.captures.push_back(std::move(c));
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--levels") {
            auto* v = value("a whole number of levels");
            if (!v) return r;
            int64_t n;
            if (!ParseInt(*v, n) || n < 1 || n > 1000000) {
                r.error = "--levels: expected a whole number of levels from 1 to 1000000, got '" + *v + "'";
                return r;
            }
            o.autoplayLevels = static_cast<int>(n);
            levelsGiven = true;
        } else if (a == "--until-win") {
            o.autoplayUntilWin = untilWinGiven = true;
        } else if (a == "--skill") {
            auto* v = value("a skill from 0 to 1");
            if (!v) return r;
            double s;
            if (!ParseDouble(*v, s) || s < 0 || s > 1) {
                r.error = "--skill: expected a number from 0 to 1, got '" + *v + "'";
                return r;
            }
            o.autoplaySkill = s;
            skillGiven = true;
        } else if (a == "--drags") {
            auto* v = value("place, none or random");
            if (!v) return r;
            if (*v != "place" && *v != "none" && *v != "random") {
                r.error = "--drags: expected place, none or random, got '" + *v + "'";
                return r;
            }
            // RunGame turns this text into a mode and treats whatever is not none or random as
            // place, so a new mode has to be added there too.
            o.autoplayDrags = *v;
            dragsGiven = true;
        } else if (a == "--store") {
            auto* v = value("off or buy");
            if (!v) return r;
            if (*v != "off" && *v != "buy") {
                r.error = "--store: expected off or buy, got '" + *v + "'";
                return r;
            }
            o.autoplayStoreBuy = *v == "buy";
            // Set for "off" as well, so even the default spelled out needs --autoplay.
            storeGiven = true;
        } else if (a == "--dev-tools") {
            o.devTools = true;
        } else if (a == "--physics-stats") {
            o.physicsStats = true;
        } else if (a == "--state-hash") {
            o.stateHash = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--help" || a == "-h") {
            // Only noted here: parsing goes on, and a bad argument after --help still ends in an
            // error. When --version is given too, RunGame prints just the help.
            o.help = true;
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    // Without the bot these would be silently ignored, which hides a mistyped command.
    if ((levelsGiven || skillGiven || dragsGiven || untilWinGiven || storeGiven) && !o.autoplay)
        r.error = std::string(levelsGiven     ? "--levels"
                              : skillGiven    ? "--skill"
                              : dragsGiven    ? "--drags"
                              : untilWinGiven ? "--until-win"
                                              : "--store") +
                  ": only with --autoplay";
    return r;
}

}  // namespace app
