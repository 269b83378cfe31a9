// What only the on-disk store promises: durability across reopen and kill -9, damaged files
// moved aside intact, clear errors when no file can be written, and failed writes that throw.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>  // only to craft databases the game did not write
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/store/sqlite_store.h"
#include "tests/platform/store/store_test_support.h"

namespace fb {
namespace {

namespace fs = std::filesystem;
using Entry = KeyValueStore::Entry;
using testing::TempDir;

// Opens real database files in temporary folders and checks what SqliteStore::open hands back,
// along with the files left on disk. open_clean() serves the opens that must give neither error
// nor warning; tests that expect a message call open themselves. Destroying a store closes it, so
// the tests scope or reset one before reading its file or opening it again, unless an open store
// is the point. Work that needs lower rights or a file-size limit runs in a child process and
// comes back as one text with its parts joined by "|".
std::unique_ptr<SqliteStore> open_clean(const fs::path& file) {
    SqliteStore::Opened opened = SqliteStore::open(file);
    EXPECT_EQ(opened.error, "");
    EXPECT_EQ(opened.warning, "");
    return std::move(opened.store);
}

// Files in `dir` whose names start with `prefix`, sorted.
std::vector<fs::path> files_starting_with(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(dir)) {
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // starts-with test.
        if (item.path().filename().string().rfind(prefix, 0) == 0) found.push_back(item.path());
    }
    // Directory order is unspecified. Once sorted, a name comes before longer names that begin
    // with it, so a moved database precedes its own "-shm" and "-wal" files.
    std::sort(found.begin(), found.end());
    return found;
}

// "farebox.db.damaged-" followed by a UTC timestamp such as 20261223T071500Z.
bool is_timestamped_damaged_name(const std::string& name) {
    const std::string prefix = "farebox.db.damaged-";
    if (name.rfind(prefix, 0) != 0) return false;
    const std::string stamp = name.substr(prefix.size());
    // Eight date digits, "T", six time digits and "Z" make 16 characters. The length is tested
    // first so that the fixed positions are safe to index.
    if (stamp.size() != 16 || stamp[8] != 'T' || stamp[15] != 'Z') return false;
    // Stops before the "Z" at position 15 and skips the "T" at 8, which leaves the 14 digits.
    for (size_t i = 0; i < 15; ++i) {
        if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return false;
    }
    return true;
}

// A database written by something other than the game, built from `sql`.
std::string foreign_database(const fs::path& scratch, const char* sql) {
    const fs::path file = scratch / "foreign.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before the file is read, so the bytes returned are those of a finished database.
    sqlite3_close(db);
    return testing::read_file(file);
}

// A real store with enough entries to span many pages, closed cleanly.
std::string full_store_bytes(const fs::path& scratch) {
    const fs::path file = scratch / "full.db";
    {
        // The inner scope closes the store before its bytes are read; with it open, recent values
        // could still be in the write-ahead log and missing from the file.
        auto store = open_clean(file);
        // 200 texts of 1000 characters come to 200,000 bytes, far more than the longest cut used
        // below, 3 * 4096 = 12,288 bytes, so every cut loses data.
        for (int i = 0; i < 200; ++i) {
            store->set_text("level" + std::to_string(i), std::string(1000, 'a' + i % 26));
        }
    }
    return testing::read_file(file);
}

TEST(SqliteStoreTest, ValuesSurviveCloseAndReopen) {
    TempDir dir;
    // Listed by key, although "level0" is first written before "GameStarter": the entries must
    // come back in key order, not in the order of writing.
    const std::vector<Entry> expected = {
        {"Coins", false, -20, ""}, {"GameStarter", true, 0, "true"}, {"level0", false, 1, ""}};
    {
        auto store = open_clean(dir / "farebox.db");
        store->set_int("Coins", 500);
        // The same key goes from text to integer, and the expected entry has an empty text, so
        // nothing of the old value may remain.
        store->set_text("level0", "replaced below");
        for (const Entry& e : expected) {
            e.is_text ? store->set_text(e.key, e.text_value) : store->set_int(e.key, e.int_value);
        }
    }
    EXPECT_EQ(open_clean(dir / "farebox.db")->entries(), expected);
}

// A child process writes the values and is killed with its store open. The pipe tells the parent
// when the writes have returned, so the kill cannot come too early.
TEST(SqliteStoreTest, WrittenValuesSurviveKillNine) {
    TempDir dir;
    const fs::path file = dir / "farebox.db";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // Stays 'x' unless every write returns, so a refused open and an exception both reach the
        // parent as a failure.
        char outcome = 'x';
        SqliteStore::Opened opened;  // outlives the writes: the store is never closed
        try {
            opened = SqliteStore::open(file);
            if (opened.store) {
                SqliteStore& store = *opened.store;
                store.set_int("Coins", 100);
                store.set_text("GameStarter", "true");
                // The second value for the same key is the one that has to survive.
                store.set_int("Coins", 4900);
                store.set_int("Player2", 1);
                store.set_text("level3", "text then int");
                store.set_int("level3", 1);
                outcome = 'k';
            }
        } catch (...) {
        }
        // Report and wait to be killed, the store still open: nothing gets closed or flushed.
        if (write(report[1], &outcome, 1) != 1) _exit(1);
        // pause() returns after a handled signal, hence the loop. The child must never run on into
        // the rest of the test program.
        for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of blocking for ever.
    close(report[1]);
    char outcome = 0;
    const ssize_t got = read(report[0], &outcome, 1);
    close(report[0]);
    // Killing and reaping come before the assertions, because a failed ASSERT leaves the test at
    // once and would leave the child behind.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(outcome, 'k') << "the child could not write its values";
    // Confirms that the child died by the signal and did not leave through its own _exit.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The writes still sit in the write-ahead log; reopening must recover them.
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));

    EXPECT_EQ(open_clean(file)->entries(), (std::vector<Entry>{{"Coins", false, 4900, ""},
                                                               {"GameStarter", true, 0, "true"},
                                                               {"Player2", false, 1, ""},
                                                               {"level3", false, 1, ""}}));
}

// A file of no bytes counts as new, whereas the one-byte file among the damaged cases has to be
// moved aside.
TEST(SqliteStoreTest, BlankFileBecomesAStoreWithoutWarning) {
    TempDir dir;
    testing::write_file(dir / "farebox.db", "");
    // The store is a temporary that closes at the end of the statement, before the next line opens
    // the file again.
    open_clean(dir / "farebox.db")->set_int("Coins", 3);
    EXPECT_EQ(open_clean(dir / "farebox.db")->get_int("Coins"), 3);
    EXPECT_TRUE(files_starting_with(dir.path(), "farebox.db.damaged").empty());
}

struct DamagedCase {
    const char* name;
    // A function instead of ready-made bytes, so the databases are built while the test runs, when
    // a scratch folder exists.
    std::function<std::string(const fs::path& scratch)> bytes;
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedFileTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFileTest, IsMovedAsideIntactAndReplacedByAnEmptyStore) {
    TempDir dir;
    // Databases are crafted in a folder of their own, so nothing made on the way can be mistaken
    // for a file that open() moved.
    TempDir scratch;
    const fs::path file = dir / "farebox.db";
    const std::string original = GetParam().bytes(scratch.path());
    testing::write_file(file, original);

    SqliteStore::Opened opened = SqliteStore::open(file);
    ASSERT_EQ(opened.error, "");
    ASSERT_NE(opened.store, nullptr);

    const std::vector<fs::path> moved = files_starting_with(dir.path(), "farebox.db.damaged-");
    // At least one, since log files may be moved along with the database; the sorted order puts
    // the database itself first.
    ASSERT_GE(moved.size(), 1u);
    const fs::path& aside = moved.front();
    EXPECT_TRUE(is_timestamped_damaged_name(aside.filename().string())) << aside;
    // Byte for byte the same, so the player's data can still be examined or recovered from the
    // moved file.
    EXPECT_EQ(testing::read_file(aside), original);
    EXPECT_NE(opened.warning.find("\"" + file.string() + "\""), std::string::npos)
        << opened.warning;
    EXPECT_NE(opened.warning.find("\"" + aside.string() + "\""), std::string::npos)
        << opened.warning;
    EXPECT_EQ(opened.warning.find('\n'), std::string::npos);

    EXPECT_TRUE(opened.store->entries().empty());
    opened.store->set_int("Coins", 250);
    // Closes the replacement before it is reopened. The reopening must then pass without a
    // warning, which shows that the new file is a sound store.
    opened.store.reset();
    EXPECT_EQ(open_clean(file)->get_int("Coins"), 250);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"RandomBytes",
                    [](const fs::path&) {
                        // The fixed seed gives the same bytes on every run, so a failure can be
                        // repeated.
                        std::mt19937 random(1234);
                        std::string bytes(8192, '\0');
                        for (char& c : bytes) c = static_cast<char>(random());
                        return bytes;
                    }},
        // SQLite reads a file shorter than a page as an empty database and would write over it.
        DamagedCase{"OneByte", [](const fs::path&) { return std::string("S"); }},
        DamagedCase{
            "StoreCutInsideItsFirstPage",
            [](const fs::path& scratch) { return full_store_bytes(scratch).substr(0, 500); }},
        DamagedCase{"TextFile",
                    [](const fs::path&) { return std::string("Coins=500\nSound=1\n"); }},
        DamagedCase{
            "TruncatedStore",
            [](const fs::path& scratch) { return full_store_bytes(scratch).substr(0, 3 * 4096); }},
        DamagedCase{
            "StoreCutInsideItsHeader",
            [](const fs::path& scratch) { return full_store_bytes(scratch).substr(0, 60); }},
        DamagedCase{"UnrelatedSchema",
                    [](const fs::path& scratch) {
                        // A sound SQLite file is still not a saved game: with other tables in it,
                        // it gets the same treatment as garbage.
                        return foreign_database(scratch,
                                                "CREATE TABLE players(name TEXT, score INTEGER);"
                                                "INSERT INTO players VALUES('ann', 12);");
                    }},
        DamagedCase{"EntriesTableWithOtherColumns",
                    [](const fs::path& scratch) {
                        // The table's name is the expected one but its columns are not, so
                        // checking for the name alone would let this file through.
                        return foreign_database(scratch, "CREATE TABLE entries(k TEXT, v TEXT);");
                    }},
        DamagedCase{"NewerSchemaVersion",
                    [](const fs::path& scratch) {
                        // user_version is a number SQLite keeps in the file for the application's
                        // own use. At 99 the file has to be set aside instead of being read or
                        // changed.
                        return foreign_database(
                            scratch,
                            "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                            "NOT NULL, int_value INTEGER, text_value TEXT);"
                            "PRAGMA user_version = 99;");
                    }}),
    [](const ::testing::TestParamInfo<DamagedCase>& p) { return p.param.name; });

// The two opens can fall within the same second, which is as fine as the time in the name goes.
// The second file must still not replace the first one moved.
TEST(SqliteStoreTest, EachDamagedFileGetsItsOwnName) {
    TempDir dir;
    const fs::path file = dir / "farebox.db";
    const std::vector<std::string> damaged = {"first broken save", "second broken save"};
    for (const std::string& bytes : damaged) {
        testing::write_file(file, bytes);
        // The store lives for one pass of the loop, so it is closed before the next broken bytes
        // are written to the same path.
        SqliteStore::Opened opened = SqliteStore::open(file);
        ASSERT_NE(opened.store, nullptr) << opened.error;
        EXPECT_NE(opened.warning, "");
    }
    std::vector<std::string> kept;
    for (const fs::path& moved : files_starting_with(dir.path(), "farebox.db.damaged-")) {
        kept.push_back(testing::read_file(moved));
    }
    // Names need not sort in the order the files were moved, so the contents are sorted and
    // compared with a list already in order. Equality also proves that nothing else was moved.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, damaged);
}

// SQLite finds a log by the database's name, so an old "-wal" left in place would sit beside the
// new database as if it were its own.
TEST(SqliteStoreTest, SidecarsTravelWithTheDamagedFile) {
    TempDir dir;
    const fs::path file = dir / "farebox.db";
    testing::write_file(file, "not a database");
    testing::write_file(file.string() + "-wal", "old log");
    testing::write_file(file.string() + "-shm", "old index");
    // The -shm file is SQLite's rebuildable index of the log: only the log's bytes matter.

    SqliteStore::Opened opened = SqliteStore::open(file);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    const std::vector<fs::path> moved = files_starting_with(dir.path(), "farebox.db.damaged-");
    // The database and both companions. Sorted, "-shm" comes before "-wal", which fixes the
    // positions checked below.
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(testing::read_file(moved[0]), "not a database");
    EXPECT_EQ(moved[1], moved[0].string() + "-shm");
    EXPECT_EQ(moved[2], moved[0].string() + "-wal");
    EXPECT_EQ(testing::read_file(moved[2]), "old log");
    EXPECT_TRUE(opened.store->entries().empty());
}

struct UnwritableCase {
    const char* name;
    // Prepares `dir` and returns the store path to open; the child then runs unprivileged.
    std::function<fs::path(const fs::path& dir)> prepare;
    const char* existing_bytes;  // content of the store path that must stay untouched, or null
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnwritableFolderTest : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableFolderTest, GivesAnErrorNamingThePath) {
    TempDir dir;
    // The unprivileged child must be able to reach the folder under test.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path file = GetParam().prepare(dir.path());
    // Root ignores permission bits, so the open has to happen without those rights for the
    // folder's mode to matter. The lambda folds the result into one text for the parent to check.
    const std::string outcome = testing::run_in_child(
        [&] {
            SqliteStore::Opened opened = SqliteStore::open(file);
            return std::string(opened.store ? "store" : "none") + "|" + opened.error;
        },
        /*as_unprivileged=*/true);
    // "none" stands for a null store: the open must fail outright here, with the error text after
    // the bar.
    EXPECT_EQ(outcome.rfind("none|", 0), 0u) << outcome;
    EXPECT_NE(outcome.find("\"" + file.string() + "\""), std::string::npos) << outcome;
    if (GetParam().existing_bytes != nullptr) {
        EXPECT_EQ(testing::read_file(file), GetParam().existing_bytes);
        // The folder cannot be written, so the damaged file must stay under its own name with its
        // bytes unchanged.
        EXPECT_TRUE(files_starting_with(file.parent_path(), "farebox.db.damaged").empty());
    }
}

// Leaves read and search rights for everyone and write for nobody, so files inside can be opened
// but not created or renamed. An existing folder is accepted, because create_directory does not
// treat one as an error.
fs::path read_only_folder(const fs::path& dir) {
    fs::create_directory(dir / "saves");
    fs::permissions(dir / "saves", fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    return dir / "saves";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnwritableFolderTest,
    ::testing::Values(UnwritableCase{"ReadOnlyFolder",
                                     [](const fs::path& dir) {
                                         return read_only_folder(dir) / "farebox.db";
                                     },
                                     nullptr},
                      UnwritableCase{"DamagedFileInReadOnlyFolder",
                                     [](const fs::path& dir) {
                                         fs::create_directory(dir / "saves");
                                         // Written while the folder still accepts new files;
                                         // read_only_folder() then takes that right away.
                                         testing::write_file(dir / "saves" / "farebox.db",
                                                             "garbage");
                                         return read_only_folder(dir) / "farebox.db";
                                     },
                                     "garbage"},
                      UnwritableCase{"FolderIsAFile",
                                     [](const fs::path& dir) {
                                         // A plain file stands where the folder should be, so no
                                         // path below it can exist.
                                         testing::write_file(dir / "saves", "a file");
                                         return dir / "saves" / "farebox.db";
                                     },
                                     nullptr}),
    [](const ::testing::TestParamInfo<UnwritableCase>& p) { return p.param.name; });

// A store the player may read but not write: the values are kept for play, nothing is moved.
struct ReadOnlyCase {
    const char* name;
    const char* reason;  // what the line says is read-only
    // Makes `saves` (holding a store written and closed, or still open in `keep_open`) unwritable
    // for the unprivileged child in the way of this case.
    std::function<void(const fs::path& saves)> spoil;
    // When true, the writing store stays open while the child opens the file, which keeps the
    // "-wal" and "-shm" files in place for the case to spoil.
    bool keep_open;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadOnlyStoreTest : public ::testing::TestWithParam<ReadOnlyCase> {};

// Serves as both the user and the group id in give_to_child().
constexpr uid_t kNobody = 65534;

// Changing a file's owner takes root's rights, so the step is skipped for an ordinary user. A
// failed change throws, since the case would otherwise test the wrong rights.
void give_to_child(const fs::path& path) {
    if (geteuid() == 0 && chown(path.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " to the nobody user");
}

// Takes away the write bits and keeps the others, so a folder stays searchable and a file
// readable.
void read_only(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST_P(ReadOnlyStoreTest, OpensReadOnlyKeepingTheValuesAndSaysSo) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path saves = dir / "saves";
    fs::create_directory(saves);
    const fs::path file = saves / "farebox.db";
    SqliteStore::Opened writer = SqliteStore::open(file);
    ASSERT_NE(writer.store, nullptr) << writer.error;
    writer.store->set_int("Coins", 4321);
    writer.store->set_text("Player2", "bought");
    // Unless the case wants it open, the store is closed before the rights change, so the values
    // are in the database file itself.
    if (!GetParam().keep_open) writer.store.reset();
    const std::string bytes = testing::read_file(file);
    // Has to follow the writes above, which need the rights that it removes.
    GetParam().spoil(saves);

    const std::string outcome = testing::run_in_child(
        [&] {
            SqliteStore::Opened opened = SqliteStore::open(file);
            std::string values;
            // Values of a store that cannot be saved arrive in this list and not through a store,
            // so they are flattened here as "Coins=4321;Player2=bought;".
            for (const Entry& e : opened.read_only_values)
                values += e.key + "=" + (e.is_text ? e.text_value : std::to_string(e.int_value)) + ";";
            return std::string(opened.read_only ? "read-only" : "writable") + "|" +
                   (opened.store ? "store" : "none") + "|" + values + "|" + opened.error + "|" +
                   opened.warning;
        },
        /*as_unprivileged=*/true);
    // In order: the read-only flag, no store, the values, an empty error between two bars, then
    // the warning with this case's reason. Just the start is compared, so the warning may say more
    // after it.
    EXPECT_EQ(outcome.rfind("read-only|none|Coins=4321;Player2=bought;||saved game \"" +
                                file.string() + "\" cannot be saved to (" + GetParam().reason +
                                "); opened it read-only: playing on with its values, without saving",
                            0),
              0u)
        << outcome;
    // Closes the store that a keep_open case left running; in the other cases the pointer is
    // already empty and this does nothing.
    writer.store.reset();
    // Being read-only is not damage, so the file must be neither renamed nor replaced.
    EXPECT_TRUE(files_starting_with(saves, "farebox.db.damaged").empty());
    EXPECT_TRUE(fs::exists(file));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadOnlyStoreTest,
    ::testing::Values(
        ReadOnlyCase{"ReadOnlyFolder", "its folder is read-only",
                     [](const fs::path& saves) {
                         // The child is given the database file, so the folder's missing write
                         // right is what stands in the way.
                         give_to_child(saves / "farebox.db");
                         read_only(saves);
                     },
                     false},
        ReadOnlyCase{"ReadOnlyFolderAndFile", "its folder is read-only",
                     [](const fs::path& saves) {
                         // With both the file and its folder read-only, the reason reported is
                         // still the folder.
                         read_only(saves / "farebox.db");
                         read_only(saves);
                     },
                     false},
        // The game that wrote them still has the store open: its -wal and -shm are there.
        ReadOnlyCase{"ReadOnlyLogFiles", "its -wal file is read-only",
                     [](const fs::path& saves) {
                         // The child gets the folder and the database, which leaves the two log
                         // files as the obstacle.
                         give_to_child(saves);
                         give_to_child(saves / "farebox.db");
                         read_only(saves / "farebox.db-wal");
                         read_only(saves / "farebox.db-shm");
                     },
                     true}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& p) { return p.param.name; });

TEST(SqliteStoreTest, IntegersWiderThan32BitsAreClampedAndNamed) {
    TempDir dir;
    const fs::path file = dir / "farebox.db";
    // The temporary store closes here, before a second connection changes the same file.
    open_clean(file)->set_int("Coins", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Plain SQL puts in values outside the 32-bit range: one by changing an existing row and one
    // in a new row, above and below the limits.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE entries SET int_value = 5000000000 WHERE key = 'Coins';"
                           "INSERT INTO entries VALUES('Debt', 0, -9000000000, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    SqliteStore::Opened opened = SqliteStore::open(file);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    // 5000000000 is above 2147483647 and -9000000000 is below -2147483648, so each is read as the
    // limit on its own side instead of wrapping round to some unrelated number.
    EXPECT_EQ(opened.store->get_int("Coins"), INT32_MAX);
    EXPECT_EQ(opened.store->get_int("Debt"), INT32_MIN);
    EXPECT_EQ(opened.store->entries(), (std::vector<Entry>{{"Coins", false, INT32_MAX, ""},
                                                           {"Debt", false, INT32_MIN, ""}}));
    // The warning quotes the numbers as stored, not the clamped ones, so the player can see what
    // the file really held.
    EXPECT_EQ(opened.warning, "saved game \"" + file.string() +
                                  "\": 'Coins' holds 5000000000, 'Debt' holds -9000000000, beyond "
                                  "a 32-bit integer; read as the nearest one (-2147483648 or "
                                  "2147483647)");
}

TEST(SqliteStoreTest, FailedWriteThrowsAndKeepsEarlierValues) {
    TempDir dir;
    const fs::path file = dir / "farebox.db";
    // The size limit holds for a whole process and could not be raised again by an ordinary user,
    // so it is set in a child and not in the test program.
    const std::string outcome = testing::run_in_child([&] {
        auto store = SqliteStore::open(file).store;
        store->set_int("Coins", 5);
        // Files may not grow past 64 KiB from here on: the next large write fails on disk.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string result = "no exception";
        try {
            // 1 << 20 is 1,048,576 bytes, sixteen times the limit of 65,536, so the value cannot
            // fit on disk.
            store->set_text("Big value", std::string(1 << 20, 'b'));
        } catch (const StoreError& e) {
            result = e.what();
        }
        // Asks the same store after the failure: it must still answer, with the earlier 5 and
        // without the value that was not saved.
        return result + "|" + std::to_string(store->get_int("Coins")) + "|" +
               (store->has("Big value") ? "has" : "absent");
    });
    EXPECT_NE(outcome.find("\"Big value\""), std::string::npos) << outcome;
    EXPECT_NE(outcome.find("|5|absent"), std::string::npos) << outcome;
    // Reopened in the parent, where no limit applies, to show that the file agrees with what the
    // failing store reported and needs no repair.
    auto reopened = open_clean(file);
    EXPECT_EQ(reopened->entries(), (std::vector<Entry>{{"Coins", false, 5, ""}}));
}

}  // namespace
}  // namespace fb
