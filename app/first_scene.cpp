/*
 * Loads the starting scene and, when that fails, boils the logged fault report down to one line
 * for the player.
 */
#include "app/first_scene.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "platform/core/engine.h"

namespace fb {

std::string one_line_summary(const std::string& report) {
    const auto end = report.find('\n');
    if (end == std::string::npos) return report;
    // Counts the line breaks from the first one on, which is the number of lines after the first.
    long more = std::count(report.begin() + static_cast<std::ptrdiff_t>(end), report.end(), '\n');
    // A long report ends with "(and N more faults)" for the ones it does not list.
    const auto last = report.rfind('\n');
    // The closing line stands for N faults but was counted as one, hence N - 1. Two faults listed
    // and "(and 5 more faults)" give 2 + 5 - 1 = 6 more.
    if (report.compare(last + 1, 5, "(and ") == 0)
        more += std::strtol(report.c_str() + last + 6, nullptr, 10) - 1;
    return report.substr(0, end) + " (and " + std::to_string(more) + " more " +
           (more == 1 ? "fault" : "faults") + "; the log lists them)";
}

bool load_first_scene(Engine& engine, const std::string& scene, std::ostream& err) {
    // Taken before loading, so that an earlier error in the log is not blamed for this failure.
    const auto serial = engine.log().next_serial();
    const bool loaded = scene.empty() ? engine.load_scene(0) : engine.load_scene(scene);
    if (loaded) return true;
    const Log::Entry* why = engine.log().first_error_since(serial);
    err << "farebox: "
        << (why ? one_line_summary(why->text) : "the first scene could not be loaded") << '\n';
    return false;
}

}  // namespace fb
