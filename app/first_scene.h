// Loading the game's first scene at start-up, and the one line that tells the player why it
// could not be loaded (the log keeps every fault).
#pragma once

#include <iosfwd>
#include <string>

namespace fb {

class Engine;

/// Loads `scene` (or the build's first when empty). False, after one line on `err`, when it
/// cannot be built.
bool load_first_scene(Engine& engine, const std::string& scene, std::ostream& err);

/// The first line of a fault report, with how many lines follow it: "<first> (and 3 more faults;
/// the log lists them)".
std::string one_line_summary(const std::string& report);

}  // namespace fb
