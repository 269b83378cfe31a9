/*
 * Opens saved games in folders that are fresh, damaged, unusable or read-only, and checks what the
 * player gets in each. A SavedGame reports through its persistent flag, warnings and errors, while
 * its store keeps answering reads and writes even when nothing can be saved. Values are set
 * through one open and read through a later one to show what reached the folder.
 */
#include "app/saved_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/store/store_test_support.h"

namespace fb {
namespace {

namespace fs = std::filesystem;

class SavedGameTest : public ::testing::Test {
  protected:
    // A uniquely named folder: runs from other build folders at the same time never share it.
    testing::TempDir temp;
    // Initialised from temp, so it must stay declared after it.
    const fs::path dir = temp.path();
};

TEST_F(SavedGameTest, AFreshFolderIsCreatedAndKeepsValuesAcrossOpens) {
    {
        // The inner scope destroys this SavedGame before the folder is opened again.
        SavedGame saved = open_saved_game(dir / "nested");
        ASSERT_TRUE(saved.persistent);
        EXPECT_TRUE(saved.warnings.empty());
        EXPECT_TRUE(saved.errors.empty());
        saved.store->set_int("Coins", 1000);
    }
    SavedGame again = open_saved_game(dir / "nested");
    EXPECT_EQ(again.store->get_int("Coins"), 1000);
}

TEST_F(SavedGameTest, ADamagedFileGivesOneWarningNamingBothFilesAndDefaults) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so all 4096 bytes are written
    // before the open.
    std::ofstream(dir / "farebox.db") << std::string(4096, 'x');
    SavedGame saved = open_saved_game(dir);
    ASSERT_TRUE(saved.persistent);
    ASSERT_EQ(saved.warnings.size(), 1u);
    EXPECT_TRUE(saved.errors.empty());
    EXPECT_NE(saved.warnings[0].find((dir / "farebox.db").string()), std::string::npos);
    EXPECT_NE(saved.warnings[0].find(".damaged-"), std::string::npos);
    EXPECT_EQ(saved.store->get_int("Coins"), 0);
}

TEST_F(SavedGameTest, AnUnusableFolderFallsBackToMemoryWithOneError) {
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "not a folder";
    // The parent of this path is a regular file, so the folder cannot be created.
    SavedGame saved = open_saved_game(dir / "file" / "farebox");
    EXPECT_FALSE(saved.persistent);
    ASSERT_EQ(saved.errors.size(), 1u);
    EXPECT_NE(saved.errors[0].find("without saving"), std::string::npos);
    saved.store->set_int("Coins", 7);  // the game still plays
    EXPECT_EQ(saved.store->get_int("Coins"), 7);
}

TEST_F(SavedGameTest, AStoreInAReadOnlyFolderIsPlayedWithItsValuesWithoutSaving) {
    {
        SavedGame saved = open_saved_game(dir);
        ASSERT_TRUE(saved.persistent);
        saved.store->set_int("Coins", 2500);
    }
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    // Leaves the folder readable and enterable but not writable. The child runs unprivileged
    // because root ignores these permission bits.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    const std::string outcome = testing::run_in_child(
        [&] {
            SavedGame saved = open_saved_game(dir);
            saved.store->set_int("Coins", saved.store->get_int("Coins") + 1);  // plays on
            return std::to_string(saved.store->get_int("Coins")) + "|" +
                   (saved.persistent ? "saving" : "not saving") + "|" +
                   std::to_string(saved.warnings.size()) + " warning|" +
                   std::to_string(saved.errors.size()) + " errors";
        },
        /*as_unprivileged=*/true);
    // Write permission returns before the final open, which must find 2500 and not the child's
    // 2501.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(outcome, "2501|not saving|1 warning|0 errors");
    EXPECT_EQ(open_saved_game(dir).store->get_int("Coins"), 2500);  // nothing was lost either
}

}  // namespace
}  // namespace fb
