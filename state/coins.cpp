/*
 * Changes the balances in the caller's store and sells buses from a fixed price table. Additions
 * are clamped to the int32 range, while a purchase checks the balance first and so cannot overdraw
 * it.
 */
#include "state/coins.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "state/saved_keys.h"

namespace fb::state {
namespace {

int32_t add_clamped(KeyValueStore& store, std::string_view key, int32_t delta) {
    // For example, 2147483647 plus 1 is 2147483648 here and is stored as 2147483647.
    const int64_t sum = int64_t{store.get_int(key)} + delta;
    const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(
        sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    store.set_int(key, clamped);
    return clamped;
}

}  // namespace

int32_t add_coins(KeyValueStore& store, int32_t delta) {
    return add_clamped(store, kCoins, delta);
}

int32_t add_total_cash(KeyValueStore& store, int32_t delta) {
    return add_clamped(store, kTotalCash, delta);
}

int32_t bus_price(int bus_index) {
    constexpr int32_t kPrices[kBusCount] = {0, 5000, 10000};
    if (bus_index < 0 || bus_index >= kBusCount) {
        throw std::out_of_range("no bus with index " + std::to_string(bus_index));
    }
    return kPrices[bus_index];
}

bool try_buy_bus(KeyValueStore& store, int bus_index) {
    const int32_t price = bus_price(bus_index);
    const int32_t coins = store.get_int(kCoins);
    if (coins < price) return false;
    // Bus indices start at 0 but their keys at 1, so bus 1 is saved under "Player2"; bought with
    // 7000 coins, it leaves 2000.
    store.set_int(owned_bus_key(bus_index), 1);
    store.set_int(kCoins, coins - price);
    return true;
}

}  // namespace fb::state
