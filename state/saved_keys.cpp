#include "state/saved_keys.h"

#include <cstdint>
#include <stdexcept>

namespace fb::state {
namespace {

// In 64 bits: owned_bus_key adds one to an int index, which must not overflow.
std::string numbered_key(std::string_view base, int64_t n) {
    if (n < 0) throw std::out_of_range(std::string(base) + " index " + std::to_string(n));
    return std::string(base) + std::to_string(n);
}

}  // namespace

std::string level_key(int n) {
    return numbered_key("level", n);
}

std::string player_key(int n) {
    return numbered_key("Player", n);
}

std::string owned_bus_key(int bus_index) {
    if (bus_index < 0) throw std::out_of_range("bus index " + std::to_string(bus_index));
    return numbered_key("Player", int64_t{bus_index} + 1);
}

}  // namespace fb::state
