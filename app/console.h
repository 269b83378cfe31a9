// The automation console: runs one command line against a running game and answers with one
// line of JSON ({"ok":true,"value":...} or {"ok":false,"error":"..."}). The headless loop and
// the tests create one per Engine; it holds references only, the app owns the engine and store.
// The commands are listed in README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fb {

class Engine;
class KeyValueStore;

class Console {
  public:
    /// Real time of one frame run by `advance` and `frames`.
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    Console(Engine& engine, KeyValueStore& store);

    /// Runs one command line between frames. Blank lines and lines starting with '#' are
    /// skipped (nullopt); anything else gets exactly one line of JSON, without a newline.
    /// A bad command is answered with ok:false and never ends the session.
    std::optional<std::string> execute(std::string_view line);

    /// `quit` was given, or the game asked to quit.
    bool finished() const;
    /// Commands answered with ok:false (failed asserts included).
    int failed_commands() const { return failed_commands_; }
    /// `assert-...` commands whose check did not hold.
    int failed_asserts() const { return failed_asserts_; }

    Engine& engine() const { return engine_; }
    KeyValueStore& store() const { return store_; }
    /// Runs one frame of kFrameSeconds (used by advance/frames).
    void run_frame();
    /// Marks the session finished (`quit`).
    void request_quit() { quit_ = true; }

    /// A command a game module adds (ad requests, analytics events...). It gets the words after
    /// its name (quotes removed) and returns its value as JSON text, or "" for none; a
    /// std::exception it throws is answered as ok:false with its message.
    using CommandHandler = std::function<std::string(const std::vector<std::string>& words)>;
    /// Adds `name` (shown by `help` as `usage`). Throws std::invalid_argument when the name is
    /// taken by a built-in or an added command.
    void add_command(std::string name, std::string usage, CommandHandler handler);
    /// Usages of the added commands, by name.
    std::vector<std::string> added_usages() const;

  private:
    struct AddedCommand {
        std::string usage;
        CommandHandler handler;
    };
    Engine& engine_;
    KeyValueStore& store_;
    std::map<std::string, AddedCommand, std::less<>> added_;
    bool quit_ = false;
    int failed_commands_ = 0;
    int failed_asserts_ = 0;
};

/// Feeds lines from `in` to the console, writing each answer as one line to `out` (flushed),
/// until the input ends or the session finishes. Returns the process exit code: 1 when an
/// assert failed, or (in script mode) when any command was answered with ok:false; else 0.
int run_console_session(Console& console, std::istream& in, std::ostream& out, bool script_mode);

}  // namespace fb
