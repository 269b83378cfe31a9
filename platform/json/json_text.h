// Reading a JSON file the game was given: scenes, the build list, links and other settings,
// animation clips. Every reader goes through parse_json_text so that no file, however damaged
// or hostile, can crash the game: nesting is limited before any recursion sees the value,
// numbers out of range and keys written twice are refused, and every fault is one line naming
// the file and where in it ("<file>: <what> at line L, column C ...").
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fb {

struct JsonReadRules {
    /// Arrays and objects inside each other, counting the outermost one. A scene holds objects
    /// nested 256 deep, two levels each, with room to spare for field values.
    int max_depth = 1000;
    /// A key written twice in one object is a fault (the parser would keep the last silently).
    bool refuse_duplicate_keys = true;
};

/// Parses `text`, read from `file`. On success fills `out` and returns true; otherwise leaves
/// `out` alone, sets `error` to "<file>: <what>" (one line) and returns false.
bool parse_json_text(std::string_view text, std::string_view file, nlohmann::json& out,
                     std::string& error, const JsonReadRules& rules = {});

/// Line and column (from 1) of a byte offset: "line 3, column 14".
std::string json_line_and_column(std::string_view text, std::size_t byte);

/// A value written back for a message: never throws (bytes that are not UTF-8 are replaced)
/// and long values are cut to `max_chars` with "...".
std::string json_for_message(const nlohmann::json& value, std::size_t max_chars = 80);

}  // namespace fb
