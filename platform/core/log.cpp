/*
 * Stores each line in a bounded deque, stamped with the current frame and a rising serial, and
 * optionally echoes it through spdlog. New lines join at the back, so the queries scan oldest
 * first and cover only lines not yet pushed out or cleared.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace fb {

namespace {
spdlog::logger& stderr_logger() {
    // Built once, on first echo: spdlog registers loggers by name and throws if "farebox" is
    // created twice.
    static auto logger = [] {
        auto l = spdlog::stderr_color_st("farebox");
        l->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        l->set_level(spdlog::level::debug);
        return l;
    }();
    return *logger;
}
}  // namespace

void Log::add(Level level, std::string_view text) {
    thread_.check("log");
    entries_.push_back({level, std::string(text), frame_, next_serial_++});
    // One line enters per call, so removing one is enough. Serials are not reused: after 20001
    // lines the oldest kept is serial 1.
    if (entries_.size() > kCapacity) entries_.pop_front();
    if (echo_) {
        auto& l = stderr_logger();
        switch (level) {
            case Level::Debug:
                // The text goes in as an argument, so braces inside it are not read as format
                // fields.
                l.debug("{}", text);
                break;
            case Level::Warning:
                l.warn("{}", text);
                break;
            case Level::Error:
                l.error("{}", text);
                break;
        }
    }
}

std::vector<Log::Entry> Log::since(std::uint64_t serial) const {
    std::vector<Entry> out;
    for (const auto& e : entries_)
        if (e.serial >= serial) out.push_back(e);
    return out;
}

bool Log::contains(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

const Log::Entry* Log::first_error_since(std::uint64_t serial) const {
    for (const auto& e : entries_)
        if (e.serial >= serial && e.level == Level::Error) return &e;
    return nullptr;
}

std::size_t Log::count_errors() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.level == Level::Error;
    return n;
}

const char* Log::level_name(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "debug";
}

}  // namespace fb
