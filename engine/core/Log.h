#pragma once
// Log: the engine's one sink for errors, warnings and information lines.
// Lines go to stderr; tests can capture them to assert on what a failure said.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines below this level are not printed to stderr (captured lines are always kept).
    static void SetStderrLevel(LogLevel level);
};

// While alive, every logged line is also appended to `lines` (nesting is allowed; the innermost
// capture receives the lines). `echo` keeps printing to stderr as well.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> _lines;
    LogCapture* _previous;
    bool _echo;
};

}  // namespace engine
