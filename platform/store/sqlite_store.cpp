#include "platform/store/sqlite_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <system_error>
#include <utility>

namespace fb {
namespace fs = std::filesystem;

namespace {

// PRAGMA user_version of the layout below; bump it (and migrate) when the table changes.
constexpr int kSchemaVersion = 1;
// The kind column: 0 for an int entry, 1 for a text one.
constexpr int kKindText = 1;
// The smallest page SQLite writes: a shorter file that is not empty holds no store at all
// (SQLite itself would take it for an empty database and write over it).
constexpr std::uintmax_t kSmallestStoreBytes = 512;

std::string create_schema_sql() {
    return "BEGIN IMMEDIATE;"
           "CREATE TABLE entries("
           "  key TEXT PRIMARY KEY NOT NULL,"
           "  kind INTEGER NOT NULL CHECK(kind IN (0, 1)),"
           "  int_value INTEGER,"
           "  text_value TEXT);"
           "PRAGMA user_version = " +
           std::to_string(kSchemaVersion) +
           ";"
           "COMMIT;";
}

// How long a second copy of the game may hold the file before we give up on it.
constexpr int kBusyTimeoutMs = 2000;

// The sidecar files SQLite keeps next to a database; they travel with it when it is moved.
constexpr std::array<const char*, 3> kSidecars = {"-wal", "-shm", "-journal"};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Resets a cached statement when the call using it ends, whatever the outcome.
class InUse {
  public:
    explicit InUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~InUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

  private:
    sqlite3_stmt* statement_;
};

// Binds text without copying; the statement is reset before the text goes away. A
// default-constructed string_view has no data pointer, which SQLite would take for NULL.
int bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.data() != nullptr ? text.data() : "",
                               text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string column_text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Another tool may have written a wider integer: it reads as the nearest 32-bit value instead
// of wrapping round (open() tells the player which keys hold one).
int32_t clamped_int(sqlite3_int64 value) {
    return static_cast<int32_t>(std::clamp<sqlite3_int64>(value, INT32_MIN, INT32_MAX));
}

// The entry on the current row of a statement selecting key, kind, int_value, text_value.
KeyValueStore::Entry entry_at(sqlite3_stmt* statement) {
    KeyValueStore::Entry entry;
    entry.key = column_text(statement, 0);
    entry.is_text = sqlite3_column_int(statement, 1) == kKindText;
    if (entry.is_text)
        entry.text_value = column_text(statement, 3);
    else
        entry.int_value = clamped_int(sqlite3_column_int64(statement, 2));
    return entry;
}

// Result of a step through a one-off statement, with SQLite's message on failure.
struct StepResult {
    int code = SQLITE_OK;
    std::string message;
};

// Runs one pragma/query and collects the first column of every row.
StepResult query_column(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return {rc, sqlite3_errmsg(db)};
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        rows.push_back(column_text(statement.get(), 0));
    }
    if (rc != SQLITE_DONE) return {rc, sqlite3_errmsg(db)};
    return {};
}

StepResult exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return {rc, sqlite3_errmsg(db)};
    return {};
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

bool is_busy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Refused by the file system (permissions), which says nothing about the file's contents.
bool is_access_problem(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_AUTH;
}

// What an existing file turned out to be.
enum class Verdict {
    kStore,        // a store of ours, ready to use
    kBlank,        // a valid but empty database (e.g. a zero-byte file): give it our table
    kDamaged,      // not a readable store: move it aside
    kUnavailable,  // readable in principle but not now (another process holds it)
    kNoAccess,     // the file system refuses us the file or its sidecars: never moved aside
};

struct Finding {
    Verdict verdict;
    std::string reason;
};

Verdict failed_read(int code) {
    if (is_busy(code)) return Verdict::kUnavailable;
    return is_access_problem(code) ? Verdict::kNoAccess : Verdict::kDamaged;
}

Finding examine(sqlite3* db) {
    std::vector<std::string> rows;
    // The first read parses the header: this is where "file is not a database" shows up.
    if (StepResult r = query_column(db, "SELECT count(*) FROM sqlite_master", rows); r.code) {
        return {failed_read(r.code), r.message};
    }
    rows.clear();
    if (StepResult r = query_column(db, "PRAGMA quick_check", rows); r.code) {
        return {failed_read(r.code), r.message};
    }
    if (rows.empty() || rows.front() != "ok") {
        return {Verdict::kDamaged, "quick check failed: " + (rows.empty() ? "" : rows.front())};
    }

    rows.clear();
    if (StepResult r = query_column(db, "PRAGMA user_version", rows); r.code || rows.empty()) {
        return {Verdict::kDamaged, r.code ? r.message : "no schema version"};
    }
    const std::string version = rows.front();

    rows.clear();
    const char* objects_sql =
        "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY name";
    if (StepResult r = query_column(db, objects_sql, rows); r.code) {
        return {Verdict::kDamaged, r.message};
    }
    if (rows.empty() && version == "0") return {Verdict::kBlank, {}};

    std::vector<std::string> columns;
    if (StepResult r =
            query_column(db, "SELECT name FROM pragma_table_info('entries') ORDER BY cid", columns);
        r.code) {
        return {Verdict::kDamaged, r.message};
    }
    const std::vector<std::string> expected = {"key", "kind", "int_value", "text_value"};
    if (columns.empty()) {
        return {Verdict::kDamaged,
                "unexpected schema: " + (rows.empty() ? "no tables" : join(rows))};
    }
    if (columns != expected) {
        return {Verdict::kDamaged, "unexpected columns in table entries: " + join(columns)};
    }
    if (version != std::to_string(kSchemaVersion)) {
        return {Verdict::kDamaged, "unknown schema version " + version};
    }
    return {Verdict::kStore, {}};
}

std::string utc_timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool taken(const fs::path& candidate) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) return true;
    for (const char* sidecar : kSidecars) {
        if (fs::exists(fs::symlink_status(candidate.string() + sidecar, ec))) return true;
    }
    return false;
}

fs::path damaged_name(const fs::path& file) {
    const std::string base = file.string() + ".damaged-" + utc_timestamp();
    fs::path candidate = base;
    for (int n = 1; taken(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

// Moves `file` and its sidecars to `target`. A sidecar left behind would be replayed into the
// fresh store, so failing to move one is as fatal as failing to move the file itself.
std::error_code move_aside(const fs::path& file, const fs::path& target) {
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) return ec;
    for (const char* sidecar : kSidecars) {
        const fs::path from = file.string() + sidecar;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, target.string() + sidecar, ec);
        if (ec) return ec;
    }
    return {};
}

// Opens a connection without touching the file's contents; `error` gets SQLite's message
// (and `code` its result code).
Db open_connection(const std::string& name, int flags, std::string& error, int* code = nullptr) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (code) *code = rc;
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Until the file is known to be ours, closing must not checkpoint a WAL into it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

// Journal and sync settings, and our table when the database is blank. Returns "" on success.
// An existing store gets one harmless write: read-only -wal or -shm files let it open and
// read, and only a write shows that nothing could be saved.
std::string configure(sqlite3* db, bool create_schema) {
    if (sqlite3_db_readonly(db, "main") == 1) return "the file is read-only";
    if (StepResult r = exec(db, "PRAGMA journal_mode = WAL"); r.code) return r.message;
    if (StepResult r = exec(db, "PRAGMA synchronous = FULL"); r.code) return r.message;
    if (create_schema) {
        if (StepResult r = exec(db, create_schema_sql().c_str()); r.code) {
            exec(db, "ROLLBACK");
            return r.message;
        }
    } else {
        const std::string probe = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
        if (StepResult r = exec(db, probe.c_str()); r.code) return r.message;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

// Why a store that reads well cannot be written to, in the player's words where the file
// system tells (SQLite's message otherwise).
std::string unwritable_reason(const fs::path& file, const std::string& message) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (access(folder.c_str(), W_OK) != 0) return "its folder is read-only";
    if (access(file.c_str(), W_OK) != 0) return "the file is read-only";
    for (const char* sidecar : {"-wal", "-shm"}) {
        const std::string path = file.string() + sidecar;
        if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0)
            return std::string("its ") + sidecar + " file is read-only";
    }
    return message;
}

// A path as an SQLite URI ("file:..." with the characters URIs reserve escaped).
std::string file_uri(const fs::path& file) {
    std::string out = "file:";
    for (const char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* digits = "0123456789ABCDEF";
            out += '%';
            out += digits[(static_cast<unsigned char>(c) >> 4) & 0xf];
            out += digits[static_cast<unsigned char>(c) & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// Every entry, read through a one-off statement.
StepResult read_entries(sqlite3* db, std::vector<KeyValueStore::Entry>& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT key, kind, int_value, text_value FROM entries ORDER BY key", -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return {rc, sqlite3_errmsg(db)};
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) out.push_back(entry_at(statement.get()));
    if (rc != SQLITE_DONE) return {rc, sqlite3_errmsg(db)};
    return {};
}

// Opens a store we may not write read-only and copies its values out. In a read-only folder a
// WAL store cannot make its -shm file; with no -wal left over it is read as an unchanging file.
bool read_only_copy(const fs::path& file, std::vector<KeyValueStore::Entry>& out,
                    std::string& error) {
    std::string message;
    Db db = open_connection(file.string(), SQLITE_OPEN_READONLY, message);
    Finding finding = db ? examine(db.get()) : Finding{Verdict::kNoAccess, message};
    std::error_code ec;
    if (finding.verdict != Verdict::kStore && finding.verdict != Verdict::kBlank &&
        !fs::exists(file.string() + "-wal", ec)) {
        db = open_connection(file_uri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             message);
        finding = db ? examine(db.get()) : Finding{Verdict::kNoAccess, message};
    }
    if (finding.verdict == Verdict::kBlank) return true;
    if (finding.verdict != Verdict::kStore) {
        error = finding.reason;
        return false;
    }
    if (StepResult r = read_entries(db.get(), out); r.code) {
        error = r.message;
        out.clear();
        return false;
    }
    return true;
}

// One line naming the keys whose integers another tool wrote wider than 32 bits ("" if none).
std::string wide_integers(sqlite3* db, const fs::path& file) {
    std::vector<std::string> rows;
    const char* sql =
        "SELECT quote(key) || ' holds ' || int_value FROM entries WHERE kind = 0 AND "
        "typeof(int_value) = 'integer' AND int_value NOT BETWEEN -2147483648 AND 2147483647 "
        "ORDER BY key LIMIT 6";
    if (query_column(db, sql, rows).code || rows.empty()) return {};
    const bool more = rows.size() > 5;
    if (more) rows.pop_back();
    return "saved game " + quoted(file) + ": " + join(rows) + (more ? " and more" : "") +
           ", beyond a 32-bit integer; read as the nearest one (" + std::to_string(INT32_MIN) +
           " or " + std::to_string(INT32_MAX) + ")";
}

}  // namespace

struct SqliteStore::Connection {
    explicit Connection(Db opened) : db(std::move(opened)) {}

    Db db;  // declared first so it is closed after the statements are finalized
    Statement select_one;
    Statement upsert_int;
    Statement upsert_text;
    Statement select_all;

    // Prepares the cached statements; returns "" on success.
    std::string prepare() {
        struct Wanted {
            Statement& statement;
            const char* sql;
        };
        const Wanted wanted[] = {
            {select_one, "SELECT key, kind, int_value, text_value FROM entries WHERE key = ?1"},
            {upsert_int,
             "INSERT INTO entries(key, kind, int_value, text_value) VALUES(?1, 0, ?2, NULL) "
             "ON CONFLICT(key) DO UPDATE SET kind = 0, int_value = excluded.int_value, "
             "text_value = NULL"},
            {upsert_text,
             "INSERT INTO entries(key, kind, int_value, text_value) VALUES(?1, 1, NULL, ?2) "
             "ON CONFLICT(key) DO UPDATE SET kind = 1, int_value = NULL, "
             "text_value = excluded.text_value"},
            {select_all, "SELECT key, kind, int_value, text_value FROM entries ORDER BY key"},
        };
        for (const Wanted& w : wanted) {
            sqlite3_stmt* raw = nullptr;
            const int rc =
                sqlite3_prepare_v3(db.get(), w.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
            w.statement.reset(raw);
            if (rc != SQLITE_OK) return sqlite3_errmsg(db.get());
        }
        return {};
    }
};

SqliteStore::SqliteStore(fs::path file, std::unique_ptr<Connection> connection)
    : file_(std::move(file)), connection_(std::move(connection)) {}

SqliteStore::~SqliteStore() = default;

void SqliteStore::adopt(const fs::path& file, std::unique_ptr<Connection> connection,
                        bool create_schema, Opened& out) {
    std::string message = configure(connection->db.get(), create_schema);
    if (message.empty()) message = connection->prepare();
    if (!message.empty()) {
        if (!create_schema) {
            connection.reset();  // let go of the file before reading it read-only
            open_read_only(file, unwritable_reason(file, message), out);
            return;
        }
        out.error = "could not open saved game " + quoted(file) + ": " + message;
        return;
    }
    const std::string wide = wide_integers(connection->db.get(), file);
    if (!wide.empty()) out.warning += (out.warning.empty() ? "" : "; ") + wide;
    out.store.reset(new SqliteStore(file, std::move(connection)));
}

void SqliteStore::open_read_only(const fs::path& file, const std::string& why, Opened& out) {
    std::string error;
    if (!read_only_copy(file, out.read_only_values, error)) {
        out.error = "could not open saved game " + quoted(file) + " (" + why + "): " + error;
        return;
    }
    out.read_only = true;
    out.warning = "saved game " + quoted(file) + " cannot be saved to (" + why +
                  "); opened it read-only: playing on with its values, without saving";
}

SqliteStore::Opened SqliteStore::open(const fs::path& file) {
    Opened out;
    std::string message;

    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            out.error = "saved game " + quoted(file) + " is not a regular file";
            return out;
        }
        const std::uintmax_t size = fs::file_size(file, ec);
        int code = SQLITE_OK;
        Db db = open_connection(file.string(), SQLITE_OPEN_READWRITE, message, &code);
        Finding finding = db ? examine(db.get())
                             : Finding{is_access_problem(code) ? Verdict::kNoAccess
                                                               : Verdict::kDamaged,
                                       message};
        if (!ec && size > 0 && size < kSmallestStoreBytes) {
            finding = {Verdict::kDamaged, std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                                              ", too short for a store"};
        }
        if (finding.verdict == Verdict::kUnavailable) {
            out.error = "saved game " + quoted(file) + " is in use (" + finding.reason + ")";
            return out;
        }
        if (finding.verdict == Verdict::kNoAccess) {
            db.reset();
            open_read_only(file, unwritable_reason(file, finding.reason), out);
            return out;
        }
        if (finding.verdict != Verdict::kDamaged) {
            adopt(file, std::make_unique<Connection>(std::move(db)),
                  finding.verdict == Verdict::kBlank, out);
            return out;
        }

        db.reset();
        const fs::path target = damaged_name(file);
        const std::string problem =
            "saved game " + quoted(file) + " is not a readable store (" + finding.reason + ")";
        if (const std::error_code moved = move_aside(file, target)) {
            out.error =
                problem + " and could not be moved to " + quoted(target) + ": " + moved.message();
            return out;
        }
        out.warning = problem + "; moved it to " + quoted(target) + " and started with defaults";
    }

    Db db = open_connection(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, message);
    if (!db) {
        out.error = "could not create saved game " + quoted(file) + ": " + message;
        return out;
    }
    adopt(file, std::make_unique<Connection>(std::move(db)), true, out);
    return out;
}

void SqliteStore::fail(const std::string& what) const {
    throw StoreError(what + " " + quoted(file_) + ": " + sqlite3_errmsg(connection_->db.get()));
}

std::optional<KeyValueStore::Entry> SqliteStore::find(std::string_view key) const {
    sqlite3_stmt* statement = connection_->select_one.get();
    InUse in_use(statement);
    int rc = bind_text(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail("could not read " + quoted(key) + " from");
    return entry_at(statement);
}

int32_t SqliteStore::get_int(std::string_view key) const {
    check_thread();
    const std::optional<Entry> entry = find(key);
    return entry && !entry->is_text ? entry->int_value : 0;
}

std::string SqliteStore::get_text(std::string_view key) const {
    check_thread();
    std::optional<Entry> entry = find(key);
    return entry && entry->is_text ? std::move(entry->text_value) : std::string();
}

bool SqliteStore::has(std::string_view key) const {
    check_thread();
    return find(key).has_value();
}

void SqliteStore::set_int(std::string_view key, int32_t value) {
    check_thread();
    sqlite3_stmt* statement = connection_->upsert_int.get();
    InUse in_use(statement);
    int rc = bind_text(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) fail("could not save " + quoted(key) + " to");
}

void SqliteStore::set_text(std::string_view key, std::string_view value) {
    check_thread();
    sqlite3_stmt* statement = connection_->upsert_text.get();
    InUse in_use(statement);
    int rc = bind_text(statement, 1, key);
    if (rc == SQLITE_OK) rc = bind_text(statement, 2, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) fail("could not save " + quoted(key) + " to");
}

std::vector<KeyValueStore::Entry> SqliteStore::entries() const {
    check_thread();
    sqlite3_stmt* statement = connection_->select_all.get();
    InUse in_use(statement);
    std::vector<Entry> out;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) out.push_back(entry_at(statement));
    if (rc != SQLITE_DONE) fail("could not list the entries of");
    return out;
}

}  // namespace fb
