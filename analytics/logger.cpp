/*
 * Appends timestamped lines to the event log in the engine's data folder. Both Log overloads end
 * in the one that takes an Engine, which throws on failure, so callers that must go on have to
 * catch. LogSettings sets the shared IsActivated switch that Log tests first.
 */
#include "analytics/logger.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/core/engine.h"

namespace fb {

namespace {
std::string log_path(const Engine& engine) {
    return engine.data_file(Logger::kFileName);
}
}  // namespace

std::string Logger::now_text() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void Logger::Log(const Component& source, std::string_view message) {
    Log(source.engine(), source.class_name(), message);
}

void Logger::Log(const Engine& engine, std::string_view source_class, std::string_view message) {
    if (!IsActivated) return;
    std::string line = "[" + now_text() + "]";
    line += source_class;
    line += " - ";
    line += message;
    const std::string path = log_path(engine);
    std::ofstream out(path, std::ios::app);
    if (!out) {
        throw std::runtime_error("cannot open the event log \"" + path +
                                 "\" for appending: " + std::strerror(errno));
    }
    out << line << '\n';
    const bool written = static_cast<bool>(out);
    out.close();
    // Text can still sit in the stream's buffer after the insertion; close flushes it, so the
    // stream is tested again afterwards.
    if (!written || !out)
        throw std::runtime_error("cannot write to the event log \"" + path + "\"");
}

void LogSettings::describe(ClassBuilder<LogSettings>& c) {
    c.field("isActive", &LogSettings::isActive);
}

void LogSettings::awake() {
    Logger::IsActivated = isActive;
    const std::string path = log_path(engine());
    std::error_code ec;
    // With an error code exists does not throw; if the check itself fails, the code goes on to
    // open in append mode, which keeps any content.
    if (std::filesystem::exists(path, ec)) return;
    std::ofstream create(path, std::ios::app);
    if (!create) throw std::runtime_error("cannot create the event log \"" + path + "\"");
}

}  // namespace fb
