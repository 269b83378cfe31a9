// Changes to the saved coin balances and the bus shop's prices. Free functions over a store
// the caller owns; each change reads the key, adds in 64 bits and writes the clamped result.
#pragma once

#include <cstdint>

#include "platform/store/store.h"

namespace fb::state {

inline constexpr int kBusCount = 3;

// Adds `delta` (negative to spend) to "Coins" and returns the new balance. There is no game
// bound: a balance may go negative. A sum beyond the int32 range is clamped to it.
int32_t add_coins(KeyValueStore& store, int32_t delta);

// The same for "TotalCash".
int32_t add_total_cash(KeyValueStore& store, int32_t delta);

// 0, 5000 and 10000 coins for buses 0, 1 and 2; throws std::out_of_range for any other index.
int32_t bus_price(int bus_index);

// Buys the bus when "Coins" covers its price: marks it owned, then writes the reduced balance,
// and returns true (an interruption between the two writes leaves the bus owned rather than the
// coins gone). Otherwise writes nothing and returns false. Throws std::out_of_range like
// bus_price, and StoreError when the store fails.
bool try_buy_bus(KeyValueStore& store, int bus_index);

}  // namespace fb::state
