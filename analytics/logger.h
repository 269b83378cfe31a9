// The event log file: Logger appends one timestamped line per call to <data>/EventLog.txt,
// "[" date-time "]" source " - " message; LogSettings, an optional scene component, switches it
// on or off when created and makes sure the file exists. Logger is static (no instances);
// LogSettings lives and dies with its scene object. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "analytics/singleton.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb {

class Logger {
  public:
    /// While false, Log writes nothing. True when the program starts.
    inline static bool IsActivated = true;
    /// The file's name inside the data folder.
    static constexpr std::string_view kFileName = "EventLog.txt";

    /// Appends "[<local date time>]<source class> - <message>" and a line end. The file is
    /// opened and closed for each line. Throws std::runtime_error naming the file and the cause
    /// when it cannot be opened or written (after closing it).
    static void Log(const Component& source, std::string_view message);
    /// The same with the source class named directly.
    static void Log(const Engine& engine, std::string_view source_class, std::string_view message);
    /// The date-time text of a line: local time, "YYYY-MM-DD HH:MM:SS".
    static std::string now_text();
};

class LogSettings : public Singleton<LogSettings> {
  public:
    bool isActive = true;  ///< copied into Logger::IsActivated when the component is created

    /// Sets the switch, then creates an empty log file when there is none.
    void awake() override;
    static void describe(ClassBuilder<LogSettings>& c);
};

}  // namespace fb
