// A saved-game file of arbitrary bytes, opened as at start-up: it is taken as a store (then read
// and written once), moved aside as damaged, or refused with an error, and never crashes.
#include <cstdint>
#include <string>

#include "platform/store/sqlite_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto dir = fb::fuzz::scratch_dir() / "save";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "farebox.db";
    fb::fuzz::write_bytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
    fb::SqliteStore::Opened opened = fb::SqliteStore::open(file);
    if (opened.store) {
        try {
            for (const auto& entry : opened.store->entries())
                (void)opened.store->get_int(entry.key);
            opened.store->set_int("Coins", 1000);
        } catch (const fb::StoreError&) {
        }
    }
    return 0;
}
