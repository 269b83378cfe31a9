// Helpers shared by the store tests: a private temp folder, whole-file reads and writes, and
// running a piece of code in a forked child. Each test creates and destroys its own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace fb::testing {

// A fresh, uniquely named folder under the system temp folder, removed with its contents.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& bytes);

// Runs `body` in a forked child and returns what it returned. Exceptions in the child come
// back as "exception: <what>". With `as_unprivileged`, a child running as root first switches
// to the "nobody" user so that file permissions apply to it.
std::string run_in_child(const std::function<std::string()>& body, bool as_unprivileged = false);

}  // namespace fb::testing
