/*
 * Parses the arguments after the program name, exits with 2 on a bad one, and otherwise returns
 * RunGame's exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "liftload: %s\n", parsed.error.c_str());
        return 2;
    }
    return app::RunGame(parsed.options, argc > 0 ? argv[0] : "liftload");
}
