/*
 * Works out the saved game's folder from the environment, with the password database behind it;
 * default_data_dir only builds a path, so ensure_data_dir must run before anything is opened
 * there.
 */
#include "platform/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace fb {
namespace fs = std::filesystem;

namespace {

// An environment variable as an absolute path, or empty.
fs::path absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    fs::path path(value);
    // An empty value is not absolute either, so it counts as unset.
    return path.is_absolute() ? path : fs::path();
}

fs::path home_dir() {
    if (fs::path home = absolute_env("HOME"); !home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still returns 0, leaving found null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        fs::path home(found->pw_dir);
        if (home.is_absolute()) return home;
    }
    std::error_code ec;
    // On failure this is empty, making the result relative.
    return fs::current_path(ec);
}

}  // namespace

fs::path default_data_dir() {
    if (fs::path data_home = absolute_env("XDG_DATA_HOME"); !data_home.empty()) {
        return data_home / "farebox";
    }
    return home_dir() / ".local" / "share" / "farebox";
}

fs::path ensure_data_dir(const fs::path& dir) {
    fs::create_directories(dir);
    return dir;
}

}  // namespace fb
