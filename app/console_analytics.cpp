/*
 * Registers the console commands that show, check and influence what the analytics side of the
 * game has done. Two of them read the events the analytics service received, one reads the log
 * file from the engine's data folder, and one sets the dependency status in the service's
 * settings. The service is fetched from the engine on every call, so answers reflect the moment of
 * the command.
 */
#include "app/console_analytics.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <variant>

#include "analytics/logger.h"
#include "app/console.h"
#include "platform/analytics/analytics_service.h"
#include "platform/core/engine.h"

namespace fb {

namespace {

using nlohmann::ordered_json;

// Each parameter value is a variant; visiting it stores the held type itself, so a number stays a
// JSON number. If a name occurs twice, the later value replaces the earlier one.
ordered_json event_json(const analytics::Event& event) {
    ordered_json params = ordered_json::object();
    for (const auto& p : event.parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    return ordered_json{{"name", event.name}, {"params", std::move(params)}};
}

// Keeps arrival order and repeats, both of which matter to the comparison in assert-analytics.
std::vector<std::string> received_names(Engine& engine) {
    std::vector<std::string> names;
    for (const auto& e : engine.service<analytics::AnalyticsService>().received())
        names.push_back(e.name);
    return names;
}

}  // namespace

void add_analytics_commands(Console& console) {
    // Capturing this reference by reference binds the handlers to the Engine itself and not to the
    // local name, so they remain valid after this function returns.
    Engine& engine = console.engine();
    console.add_command("analytics", "analytics", [&engine](const std::vector<std::string>& words) {
        if (!words.empty()) throw std::invalid_argument("usage: analytics");
        ordered_json out = ordered_json::array();
        for (const auto& e : engine.service<analytics::AnalyticsService>().received())
            out.push_back(event_json(e));
        return out.dump();
    });
    console.add_command("eventlog", "eventlog", [&engine](const std::vector<std::string>& words) {
        if (!words.empty()) throw std::invalid_argument("usage: eventlog");
        const std::string path = engine.data_file(Logger::kFileName);
        // With an error code the file test returns false instead of throwing, so a missing file
        // gets the message below.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            throw std::runtime_error("no event log file at \"" + path + "\"");
        std::ifstream in(path);
        ordered_json lines = ordered_json::array();
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines.dump();
    });
    console.add_command("assert-analytics", "assert-analytics [NAME...]",
                        [&engine](const std::vector<std::string>& words) {
                            const auto names = received_names(engine);
                            // Compares count, order and spelling. With no words it holds only
                            // while no event has been received.
                            if (names != words) {
                                throw std::runtime_error("the analytics service received " +
                                                         ordered_json(names).dump() + ", not " +
                                                         ordered_json(words).dump());
                            }
                            return std::string();
                        });
    console.add_command(
        "analytics-dependency", "analytics-dependency STATUS",
        [&engine](const std::vector<std::string>& words) {
            if (words.size() != 1)
                throw std::invalid_argument("usage: analytics-dependency STATUS");
            // Parsed before the settings are touched, so an unknown status changes nothing.
            const auto status = analytics::parse_dependency_status(words[0]);
            if (!status)
                throw std::invalid_argument("unknown dependency status \"" + words[0] + "\"");
            engine.service<analytics::AnalyticsService>().settings().dependency_status = *status;
            return std::string();
        });
}

}  // namespace fb
