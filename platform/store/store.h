// The saved game's key-value store interface: 32-bit integers and texts by key.
// The app creates one concrete store (SqliteStore, or MemoryStore as a fallback) at start-up,
// hands references to the game code and destroys it at shutdown.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/thread_check.h"

namespace fb {

// Thrown when the store cannot read or write a value at run time (disk full, read-only file,
// I/O error). The message names the key and the underlying cause. A store never reports a
// failed write as a success.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The persistent key-value store of the saved game. A key holds one kind of value at a time:
// writing an int over a text (or the reverse) replaces it. Keys are arbitrary text, including
// the empty string. Implementations are not thread-safe: a store belongs to the thread that made
// it (the main thread), and test builds check every call.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    // 0 when the key is absent or holds a text.
    virtual int32_t get_int(std::string_view key) const = 0;
    // "" when the key is absent or holds an int.
    virtual std::string get_text(std::string_view key) const = 0;
    // Both writes are committed before they return; they throw StoreError on failure.
    virtual void set_int(std::string_view key, int32_t value) = 0;
    virtual void set_text(std::string_view key, std::string_view value) = 0;
    virtual bool has(std::string_view key) const = 0;

    // Every entry, sorted by key (byte order), for the automation console's dump and the tests.
    struct Entry {
        std::string key;
        bool is_text = false;
        int32_t int_value = 0;   // 0 for a text entry
        std::string text_value;  // "" for an int entry

        bool operator==(const Entry&) const = default;
    };
    virtual std::vector<Entry> entries() const = 0;

  protected:
    KeyValueStore() = default;
    KeyValueStore(const KeyValueStore&) = default;
    KeyValueStore& operator=(const KeyValueStore&) = default;
    /// Implementations call this first in every operation.
    void check_thread() const { thread_.check("store"); }

  private:
    ThreadOwner thread_;
};

}  // namespace fb
