/*
 * Takes events on the main thread and delivers them after a delay on a worker, which keeps them in
 * memory and appends them to a file as JSON lines. log_event fixes the file path and schedules a
 * job; the job stamps the arrival time and hands the event to receive. The received list, the
 * sequence counter and the reset count are shared between the threads under mutex_. Write errors
 * travel back to the main thread to be logged.
 */
#include "platform/analytics/analytics_service.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fb::analytics {

namespace {

// Indexed by the enum's numeric value in both directions, so the order must match
// DependencyStatus: index 3 is UnavailableMissing.
constexpr const char* kStatusNames[] = {
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
    "UnavailableUpdating", "UnavailableOther",
};

nlohmann::ordered_json to_json(const Event& event, std::uint64_t seq) {
    // ordered_json keeps insertion order, so a line reads seq, time, name, params; plain json
    // would sort the keys.
    nlohmann::ordered_json line;
    line["seq"] = seq;
    line["time"] = event.received_at;
    line["name"] = event.name;
    // Made an object explicitly so that an event without parameters writes {} and not null.
    auto params = nlohmann::ordered_json::object();
    for (const auto& p : event.parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    line["params"] = std::move(params);
    return line;
}

}  // namespace

const char* dependency_status_name(DependencyStatus status) {
    const auto i = static_cast<std::size_t>(status);
    return i < std::size(kStatusNames) ? kStatusNames[i] : "UnavailableOther";
}

std::optional<DependencyStatus> parse_dependency_status(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kStatusNames); ++i)
        if (name == kStatusNames[i]) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

AnalyticsService::AnalyticsService(Engine& engine)
    : engine_(engine), worker_(engine, "analytics") {}

void AnalyticsService::log_event(std::string_view name, std::vector<Parameter> parameters) {
    engine_.assert_main_thread("analytics service");
    // Tested only when logging: an event already scheduled still arrives if collection is switched
    // off meanwhile.
    if (!collection_enabled_) {
        ++dropped_;
        return;
    }
    std::string file;
    if (!engine_.data_dir().empty()) {
        file = engine_.data_file(settings_.events_file);
    } else if (!warned_no_folder_) {
        warned_no_folder_ = true;
        engine_.log().warning("analytics: no data folder is set; events are not written to a file");
    }
    Event event{std::string(name), std::move(parameters), 0};
    worker_.schedule(settings_.send_seconds, [this, event = std::move(event), file]() mutable {
        event.received_at = worker_.now();
        receive(std::move(event), file);
    });
}

void AnalyticsService::reset_analytics_data() {
    worker_.schedule(settings_.send_seconds, [this] {
        std::lock_guard lock(mutex_);
        ++resets_;
    });
}

void AnalyticsService::receive(Event event, const std::string& file) {
    std::uint64_t seq = 0;
    {
        std::lock_guard lock(mutex_);
        // Numbered under the same lock as the append, so list order and seq agree: the third event
        // has seq 3 at index 2.
        seq = next_seq_++;
        received_.push_back(event);
    }
    if (file.empty()) return;
    std::ofstream out(file, std::ios::app);
    if (out) out << to_json(event, seq).dump() << '\n';
    // Closing flushes the buffer, so a failed write may show only now; the stream is tested after
    // it.
    out.close();
    if (out) {
        report_write(true, {});
    } else {
        report_write(false, "cannot append to \"" + file + "\": " + std::strerror(errno));
    }
}

void AnalyticsService::report_write(bool ok, std::string error) {
    if (ok) {
        write_failing_ = false;
        return;
    }
    // One line per run of failures: fail, fail, success, fail logs two errors.
    if (write_failing_) return;
    write_failing_ = true;
    // The log belongs to the main thread: the line goes through the executor.
    engine_.executor().post([this, error] { engine_.log().error("analytics: " + error); });
}

void AnalyticsService::shutdown() {
    for (const auto& error : worker_.flush()) engine_.log().error("analytics worker: " + error);
    worker_.stop();
}

std::vector<Event> AnalyticsService::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int AnalyticsService::resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

}  // namespace fb::analytics
