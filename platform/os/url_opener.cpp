/*
 * Checks an address against fixed rules and the configured store prefixes, then hands it to an
 * opener program as a single argument, with no shell between. The check gives a reason as text,
 * and an empty reason lets the address through to the spawner. Refusals and failed starts end up
 * in the log, and the engine's callback holds the opener.
 */
#include "platform/os/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"

// POSIX leaves this declaration to the program; it hands the child our own environment.
extern char** environ;

namespace fb::os {

namespace {

constexpr std::size_t kMaxLength = 2048;

// Only s is lowered, so the prefix must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

std::string check_web(std::string_view url) {
    const std::size_t scheme = starts_with_nocase(url, "https://") ? 8 : 7;
    std::string_view rest = url.substr(scheme);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User information ends at the last '@', so user@host:80 is judged as host:80.
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    return host_refusal(authority);
}

bool package_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

}  // namespace

std::string host_refusal(std::string_view authority) {
    std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty()) return "no host";
    for (char c : host)
        if (!host_char(c)) return "the host holds a character other than letters, digits, '-', '.'";
    if (host.front() == '.' || host.front() == '-')
        return "the host does not start with a letter or digit";
    if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        // A second colon falls into the port and fails the digit test, so host:1:2 is refused.
        std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5) return "a bad port";
        for (char c : port)
            if (c < '0' || c > '9') return "a bad port";
    }
    return {};
}

std::string refusal_reason(std::string_view url, const UrlPolicy& policy) {
    if (url.empty()) return "empty address";
    if (url.size() > kMaxLength) return "longer than " + std::to_string(kMaxLength) + " characters";
    // Read as unsigned, because bytes above 0x7f could be negative as plain char and would pass
    // for control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "holds a space or control character";
    if (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://"))
        return check_web(url);
    for (const auto& prefix : policy.store_prefixes) {
        // An empty prefix would match every address, so it is skipped. Unlike the web schemes,
        // prefixes are compared case by case.
        if (prefix.empty() || url.substr(0, prefix.size()) != prefix) continue;
        // The first matching prefix decides; later ones are not tried even if this id is refused.
        std::string_view id = url.substr(prefix.size());
        if (id.empty()) return "no package id after the store address";
        for (char c : id)
            if (!package_char(c))
                return "the package id holds a character other than letters, digits, '.', '_'";
        return {};
    }
    return "only http, https and the configured store addresses are opened";
}

bool UrlOpener::open(const std::string& url) {
    if (std::string why = refusal_reason(url, policy_); !why.empty()) {
        log_.warning("refused to open address " + url.substr(0, 200) + ": " + why);
        return false;
    }
    std::string error;
    if (!spawner_(command_for(url), error)) {
        log_.error("could not open address " + url + ": " + error);
        return false;
    }
    return true;
}

Spawner posix_spawner() {
    return [](const std::vector<std::string>& argv, std::string& error) {
        // These pointers borrow the strings of argv, which outlive the call; the list must end
        // with a null pointer.
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
        // posix_spawnp returns the error number itself, so that value and not errno is put into
        // words.
        if (rc != 0) {
            error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
            return false;
        }
        // Reap the opener off the main thread so it never lingers as a zombie.
        std::thread([pid] {
            // A signal can interrupt the wait, so it is repeated until the child is reaped or
            // another error occurs.
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        return true;
    };
}

void install_url_opener(Engine& engine, UrlPolicy policy, Spawner spawner) {
    // Shared ownership lets the callback be copied, as std::function requires, and keeps the
    // opener alive as long as a copy exists.
    auto opener = std::make_shared<UrlOpener>(std::move(policy), std::move(spawner), engine.log());
    engine.set_url_opener([opener](const std::string& url) { opener->open(url); });
}

}  // namespace fb::os
