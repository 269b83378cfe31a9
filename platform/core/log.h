// The engine's debug and error log: kept in memory for queries (console, tests) and, when
// asked, echoed to standard error. Owned by the Engine; main thread only (checked in test
// builds).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/thread_check.h"

namespace fb {

class Log {
  public:
    enum class Level { Debug, Warning, Error };
    struct Entry {
        Level level;
        std::string text;
        std::uint64_t frame;
        std::uint64_t serial;  // counts every line ever logged, for "lines since"
    };

    void debug(std::string_view text) { add(Level::Debug, text); }
    void warning(std::string_view text) { add(Level::Warning, text); }
    void error(std::string_view text) { add(Level::Error, text); }
    void add(Level level, std::string_view text);

    /// Echo every line to standard error as it is logged.
    void set_echo(bool echo) { echo_ = echo; }
    /// The frame number stamped on later lines.
    void set_frame(std::uint64_t frame) { frame_ = frame; }

    /// Kept lines (the most recent `capacity`), oldest first.
    const std::deque<Entry>& entries() const { return entries_; }
    /// Lines whose serial is at least `serial`.
    std::vector<Entry> since(std::uint64_t serial) const;
    std::uint64_t next_serial() const { return next_serial_; }
    /// True when some kept line, of any level, contains `text`.
    bool contains(std::string_view text) const;
    /// The first kept error line whose serial is at least `serial`, or nullptr: why a call
    /// that logs its failure (a scene load) failed. Valid until the next line is logged.
    const Entry* first_error_since(std::uint64_t serial) const;
    std::size_t count_errors() const;
    void clear() { entries_.clear(); }

    static const char* level_name(Level level);

  private:
    static constexpr std::size_t kCapacity = 20000;
    ThreadOwner thread_;  // the main thread; services log through the executor
    std::deque<Entry> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t next_serial_ = 0;
    bool echo_ = false;
};

}  // namespace fb
