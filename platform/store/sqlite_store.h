// The saved game on disk: a KeyValueStore kept in one SQLite file (WAL journal, full sync, one
// committed statement per write). The app opens it with SqliteStore::open at start-up and
// destroys it at shutdown; nothing outside sqlite_store.cpp sees SQLite itself.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/store/store.h"

namespace fb {

class SqliteStore final : public KeyValueStore {
  public:
    struct Opened {
        std::unique_ptr<SqliteStore> store;  // null when `error` is set
        // Empty unless the old file was not a readable store and was moved aside; then one line
        // naming both the original path and where the old file went.
        std::string warning;
        // Non-empty when no store could be opened at all (the folder is not writable, the file
        // is read-only or in use, a damaged file could not be moved aside). The caller falls
        // back to a MemoryStore and tells the player. `warning` may be set as well.
        std::string error;
        // A readable store the game cannot write to (read-only folder, file, -wal or -shm):
        // no `store`, its values copied here, and `warning` says so in one line. The caller
        // plays on with them without saving; the file is left as it is.
        bool read_only = false;
        std::vector<Entry> read_only_values;
    };

    // Opens the store at `file`, creating it when absent. The parent folder must exist
    // (see ensure_data_dir). A file that is not a readable store is never emptied: it is
    // renamed to "<file>.damaged-<UTC timestamp>" (with "-1", "-2"... when taken), together
    // with its -wal/-shm/-journal sidecars, and a fresh store is created in its place.
    static Opened open(const std::filesystem::path& file);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Reads and writes throw StoreError when SQLite fails (disk full, I/O error...).
    int32_t get_int(std::string_view key) const override;
    std::string get_text(std::string_view key) const override;
    void set_int(std::string_view key, int32_t value) override;
    void set_text(std::string_view key, std::string_view value) override;
    bool has(std::string_view key) const override;
    std::vector<Entry> entries() const override;

    const std::filesystem::path& file() const { return file_; }

  private:
    struct Connection;
    SqliteStore(std::filesystem::path file, std::unique_ptr<Connection> connection);
    // Configures an opened connection and wraps it in a store; on failure fills `out.error`.
    static void adopt(const std::filesystem::path& file, std::unique_ptr<Connection> connection,
                      bool create_schema, Opened& out);
    // The entry under `key`, or nullopt when there is none; throws StoreError when SQLite fails.
    std::optional<Entry> find(std::string_view key) const;
    // Copies the values of a store that cannot be written into `out` (see Opened::read_only).
    static void open_read_only(const std::filesystem::path& file, const std::string& why,
                               Opened& out);
    // Throws StoreError: "<what> <file>: <SQLite's message>", what being "could not read ...".
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path file_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace fb
