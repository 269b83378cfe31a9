// A KeyValueStore that lives only in memory: used by the tests, and by the app when the saved
// game cannot be opened (progress then lasts until the game quits). Owned by whoever creates it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/store/store.h"

namespace fb {

class MemoryStore final : public KeyValueStore {
  public:
    int32_t get_int(std::string_view key) const override;
    std::string get_text(std::string_view key) const override;
    void set_int(std::string_view key, int32_t value) override;
    void set_text(std::string_view key, std::string_view value) override;
    bool has(std::string_view key) const override;
    std::vector<Entry> entries() const override;

  private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace fb
