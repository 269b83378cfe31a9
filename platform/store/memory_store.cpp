/*
 * Keeps entries in a map sorted by key, where each write replaces the whole entry, kind included,
 * and each call checks the thread before touching the map.
 */
#include "platform/store/memory_store.h"

namespace fb {

int32_t MemoryStore::get_int(std::string_view key) const {
    check_thread();
    const auto it = entries_.find(key);
    // No kind test is needed: set_text stores 0 here, so after set_int("a", 5) and set_text("a",
    // "x") this returns 0.
    return it == entries_.end() ? 0 : it->second.int_value;
}

std::string MemoryStore::get_text(std::string_view key) const {
    check_thread();
    const auto it = entries_.find(key);
    return it == entries_.end() ? std::string() : it->second.text_value;
}

void MemoryStore::set_int(std::string_view key, int32_t value) {
    check_thread();
    std::string owned_key(key);
    // The entry copies the key first, because the next line moves owned_key away.
    Entry entry{owned_key, false, value, {}};
    entries_.insert_or_assign(std::move(owned_key), std::move(entry));
}

void MemoryStore::set_text(std::string_view key, std::string_view value) {
    check_thread();
    std::string owned_key(key);
    Entry entry{owned_key, true, 0, std::string(value)};
    entries_.insert_or_assign(std::move(owned_key), std::move(entry));
}

bool MemoryStore::has(std::string_view key) const {
    check_thread();
    return entries_.find(key) != entries_.end();
}

std::vector<KeyValueStore::Entry> MemoryStore::entries() const {
    check_thread();
    std::vector<Entry> out;
    out.reserve(entries_.size());
    // Map order makes the list sorted by key.
    for (const auto& [key, entry] : entries_) out.push_back(entry);
    return out;
}

}  // namespace fb
