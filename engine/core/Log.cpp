/*
 * Hands each line to the innermost live LogCapture, if there is one, and prints it to stderr when
 * both its level and that capture's echo setting allow. Live captures form a chain: g_capture is
 * the newest, and _previous leads to the one it replaced.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_stderrLevel = LogLevel::Info;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::SetStderrLevel(LogLevel level) { g_stderrLevel = level; }

void Log::Write(LogLevel level, std::string_view text) {
    bool print = level >= g_stderrLevel;
    if (g_capture) {
        // Kept whatever the stderr level, so an Info line is captured even when only errors are
        // printed.
        g_capture->_lines.push_back({level, std::string(text)});
        print = print && g_capture->_echo;
    }
    // A string_view need not end in a null, so its length goes in as the precision.
    if (print) std::fprintf(stderr, "%s: %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

// Each capture puts back the one before it, so nested captures must end in reverse order of
// creation, as scoped locals do.
LogCapture::LogCapture(bool echo) : _previous(g_capture), _echo(echo) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = _previous; }

bool LogCapture::Contains(std::string_view fragment) const {
    for (auto& l : _lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& l : _lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}
int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (auto& l : _lines) n += l.level == level;
    return n;
}

}  // namespace engine
