// Opening an address in the desktop's browser or store app. The app creates one UrlOpener at
// start and installs it in the Engine (install_url_opener); it lives as long as the engine.
// Only web addresses and the store addresses the game configures are ever handed on.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fb {
class Engine;
class Log;
}  // namespace fb

namespace fb::os {

/// Which addresses may be opened besides http:// and https:// ones with a host.
struct UrlPolicy {
    /// Store address prefixes, e.g. "market://details?id="; what follows must be a package id.
    std::vector<std::string> store_prefixes;
};

/// Why `authority` ("host" or "host:port") is not a plain host name (letters, digits, '-' and
/// '.', starting with a letter or digit; a port of 1 to 5 digits), or "" when it is one.
std::string host_refusal(std::string_view authority);

/// Why `url` may not be opened, or "" when it may.
std::string refusal_reason(std::string_view url, const UrlPolicy& policy);

/// Starts the opener program with an argument vector (argv[0] is the program). Returns false
/// with `error` set when it could not be started. Never waits for the program to finish.
using Spawner = std::function<bool(const std::vector<std::string>& argv, std::string& error)>;

/// The real spawner: posix_spawnp, no shell; a detached thread reaps the child.
Spawner posix_spawner();

class UrlOpener {
  public:
    UrlOpener(UrlPolicy policy, Spawner spawner, Log& log, std::string program = "xdg-open")
        : policy_(std::move(policy)),
          spawner_(std::move(spawner)),
          log_(log),
          program_(std::move(program)) {}

    /// Validates and opens; a refused address or a failed start is one log line. Returns
    /// whether the opener was started.
    bool open(const std::string& url);
    /// The argument vector `open` hands the spawner for an accepted address.
    std::vector<std::string> command_for(const std::string& url) const { return {program_, url}; }

  private:
    UrlPolicy policy_;
    Spawner spawner_;
    Log& log_;
    std::string program_;
};

/// Makes the engine open addresses through a UrlOpener with this policy and spawner (the real
/// one unless given).
void install_url_opener(Engine& engine, UrlPolicy policy, Spawner spawner = posix_spawner());

}  // namespace fb::os
