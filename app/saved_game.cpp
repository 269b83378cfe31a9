/*
 * Picks the store the game will run on, trying the disk first. Each path out sets a store, and
 * persistent turns true only when the SQLite store itself is handed over. Problems are collected
 * as text in the result beside the store, so the caller can show them and still go on.
 */
#include "app/saved_game.h"

#include "platform/store/data_dir.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"

namespace fb {

namespace {
constexpr const char* kFallback =
    "; playing on without saving (progress lasts until the game quits)";
}

SavedGame open_saved_game(const std::filesystem::path& data_dir) {
    SavedGame out;
    try {
        ensure_data_dir(data_dir);
    } catch (const std::exception& e) {
        out.errors.push_back("cannot create the data folder \"" + data_dir.string() +
                             "\": " + e.what() + kFallback);
        out.store = std::make_unique<MemoryStore>();
        return out;
    }
    SqliteStore::Opened opened = SqliteStore::open(data_dir / "farebox.db");
    if (!opened.warning.empty()) out.warnings.push_back(opened.warning);
    if (opened.read_only) {
        // The values read from a read-only database are copied into memory: play goes on from
        // them, but new progress stays in memory, so persistent is left false.
        auto memory = std::make_unique<MemoryStore>();
        for (const auto& e : opened.read_only_values) {
            if (e.is_text)
                memory->set_text(e.key, e.text_value);
            else
                memory->set_int(e.key, e.int_value);
        }
        out.store = std::move(memory);
    } else if (opened.store) {
        out.store = std::move(opened.store);
        out.persistent = true;
    } else {
        out.errors.push_back(
            (opened.error.empty() ? std::string("cannot open the saved game") : opened.error) +
            kFallback);
        out.store = std::make_unique<MemoryStore>();
    }
    return out;
}

}  // namespace fb
