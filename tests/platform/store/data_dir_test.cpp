// Where the saved game's folder is, by environment, and creating it.
#include "platform/store/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/platform/store/store_test_support.h"

namespace fb {
namespace {

namespace fs = std::filesystem;

// Sets or unsets one environment variable and puts the old value back on destruction.
class EnvOverride {
  public:
    // Keeps the name as a bare pointer, so the text must outlive this object; the string literals
    // used below do.
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied at once, because a later setenv may overwrite what getenv points
        // to.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvOverride() {
        // An empty old_ means the variable was unset before, which differs from being set to an
        // empty text, so it is unset again.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

struct DataDirCase {
    std::optional<std::string> xdg_data_home;
    fs::path expected;
};

TEST(DataDirTest, FollowsXdgDataHomeOnlyWhenAbsolute) {
    const DataDirCase cases[] = {
        {"/games/data", "/games/data/farebox"},
        {"/games/data/", "/games/data/farebox"},
        {"relative/data", "/home/driver/.local/share/farebox"},
        {"", "/home/driver/.local/share/farebox"},
        {std::nullopt, "/home/driver/.local/share/farebox"},
    };
    // Fixes the home folder so that the fallback path does not depend on who runs the test.
    EnvOverride home("HOME", "/home/driver");
    for (const DataDirCase& c : cases) {
        SCOPED_TRACE(c.xdg_data_home.value_or("(unset)"));
        // Destroyed at the end of each pass, so one case's value never carries over to the next.
        EnvOverride xdg("XDG_DATA_HOME", c.xdg_data_home);
        EXPECT_EQ(default_data_dir().lexically_normal(), c.expected);
    }
}

TEST(DataDirTest, EnsureCreatesMissingParentsAndAcceptsAnExistingFolder) {
    testing::TempDir dir;
    const fs::path nested = dir / "a" / "b" / "farebox";
    EXPECT_EQ(ensure_data_dir(nested), nested);
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_EQ(ensure_data_dir(nested), nested);
}

TEST(DataDirTest, EnsureThrowsWhenAFileIsInTheWay) {
    testing::TempDir dir;
    // A regular file as a parent folder stops creation even for a user with full rights.
    testing::write_file(dir / "farebox", "");
    EXPECT_THROW(ensure_data_dir(dir / "farebox" / "saves"), fs::filesystem_error);
}

}  // namespace
}  // namespace fb
