// The saved game's key strings and the coin and shop rules.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/memory_store.h"
#include "state/coins.h"
#include "state/saved_keys.h"

namespace fb::state {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A MemoryStore that counts writes, to prove that an operation wrote nothing at all.
class CountingStore final : public KeyValueStore {
  public:
    int32_t get_int(std::string_view key) const override { return inner_.get_int(key); }
    std::string get_text(std::string_view key) const override { return inner_.get_text(key); }
    void set_int(std::string_view key, int32_t value) override {
        // Counted before forwarding, so writing a value the store already holds still counts as a
        // write.
        ++writes;
        inner_.set_int(key, value);
    }
    void set_text(std::string_view key, std::string_view value) override {
        ++writes;
        inner_.set_text(key, value);
    }
    bool has(std::string_view key) const override { return inner_.has(key); }
    std::vector<Entry> entries() const override { return inner_.entries(); }

    // Public so that a test can set it back to zero once its own preparation has written to the
    // store.
    int writes = 0;

  private:
    MemoryStore inner_;
};

TEST(SavedKeysTest, KeysAreTheStringsExistingSavesHold) {
    // The strings are spelled out because a renamed key would no longer find the value in an
    // existing save. An owned bus uses its index plus one: bus 0 shares "Player1" with
    // player_key(1), and the largest index needs 2147483648, which doesn't fit in an int32.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kCoins), "Coins"},
        {std::string(kTotalCash), "TotalCash"},
        {std::string(kStart), "start"},
        {std::string(kCurrentPlayer), "CurrentPlayer"},
        {std::string(kMyControl), "MyControl"},
        {std::string(kSound), "Sound"},
        {std::string(kMusic), "Music"},
        {std::string(kGameStarter), "GameStarter"},
        {std::string(kRemoveAds), "RemoveAds"},
        {std::string(kSelectMode), "selectmode"},
        {level_key(0), "level0"},
        {level_key(9), "level9"},
        {level_key(10), "level10"},
        {player_key(1), "Player1"},
        {owned_bus_key(0), "Player1"},
        {owned_bus_key(2), "Player3"},
        {owned_bus_key(kMax), "Player2147483648"},  // no int overflow on the way
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(SavedKeysTest, NegativeIndicesAreRejected) {
    EXPECT_THROW(level_key(-1), std::out_of_range);
    EXPECT_THROW(player_key(-1), std::out_of_range);
    EXPECT_THROW(owned_bus_key(-1), std::out_of_range);
}

struct AddCase {
    bool has_start;  // false: the key has never been written
    int32_t start;
    int32_t delta;
    int32_t expected;
};

// The rows show that a balance may go below zero (30 - 50 = -20) and that only the int32 range
// limits it: kMax - 10 + 100 stops at kMax, and kMin + 5 - 100 at kMin. The last row, kMax + kMin,
// is exactly -1 and needs no clamping.
const AddCase kAddCases[] = {
    {false, 0, 250, 250},         {true, 30, -50, -20},     {true, -20, 20, 0},
    {true, kMax - 10, 100, kMax}, {true, kMax, kMax, kMax}, {true, kMin + 5, -100, kMin},
    {true, kMin, kMin, kMin},     {true, kMax, kMin, -1},
};

TEST(CoinsTest, AddCoinsAddsWithoutBoundsAndClampsAtTheInt32Range) {
    for (const AddCase& c : kAddCases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
        MemoryStore store;
        // Rows without a start leave the key unwritten, which checks that a missing balance counts
        // as zero.
        if (c.has_start) store.set_int(kCoins, c.start);
        EXPECT_EQ(add_coins(store, c.delta), c.expected);
        EXPECT_EQ(store.get_int(kCoins), c.expected);
        // Asks whether the key exists and not what it holds, since a stray write of 0 would read
        // the same as no write.
        EXPECT_FALSE(store.has(kTotalCash));
    }
}

TEST(CoinsTest, AddTotalCashAddsToItsOwnCounter) {
    for (const AddCase& c : kAddCases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
        MemoryStore store;
        // The 77 marks the other counter, so adding to the wrong key would show.
        store.set_int(kCoins, 77);
        if (c.has_start) store.set_int(kTotalCash, c.start);
        EXPECT_EQ(add_total_cash(store, c.delta), c.expected);
        EXPECT_EQ(store.get_int(kTotalCash), c.expected);
        EXPECT_EQ(store.get_int(kCoins), 77);
    }
}

TEST(CoinsTest, BusPricesAndUnknownBuses) {
    EXPECT_EQ(bus_price(0), 0);
    EXPECT_EQ(bus_price(1), 5000);
    EXPECT_EQ(bus_price(2), 10000);
    // kBusCount is the first index past the last bus, so it checks the upper edge itself; 100 lies
    // well beyond it.
    for (int bad : {-1, kBusCount, 100}) EXPECT_THROW(bus_price(bad), std::out_of_range) << bad;
}

TEST(CoinsTest, BuyingABusSpendsItsPriceAndMarksItOwned) {
    struct Case {
        int bus;
        int32_t coins;
        int32_t left;
    };
    // Having exactly the price is enough, and a larger balance keeps the rest: 7300 - 5000 leaves
    // 2300. Bus 0 costs nothing, so it can be bought with no coins.
    const Case cases[] = {
        {2, 10000, 0}, {1, 5000, 0}, {1, 7300, 2300}, {0, 0, 0}, {2, kMax, kMax - 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " with " + std::to_string(c.coins));
        MemoryStore store;
        store.set_int(kCoins, c.coins);
        EXPECT_TRUE(try_buy_bus(store, c.bus));
        EXPECT_EQ(store.get_int(kCoins), c.left);
        // Goes through all the buses, so marking a second one as owned by mistake would fail too.
        for (int bus = 0; bus < kBusCount; ++bus) {
            EXPECT_EQ(store.get_int(owned_bus_key(bus)), bus == c.bus ? 1 : 0) << bus;
        }
    }
}

TEST(CoinsTest, ABusOutOfReachChangesNothing) {
    struct Case {
        int bus;
        int32_t coins;
    };
    // The first two rows are one coin short. In the last, even the free bus is refused, because a
    // balance of -1 is below its price of 0.
    const Case cases[] = {{2, 9999}, {1, 4999}, {1, -20}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " with " + std::to_string(c.coins));
        CountingStore store;
        store.set_int(kCoins, c.coins);
        const auto before = store.entries();
        // Storing the starting coins already counted as one write, so the counter is cleared
        // before the call under test.
        store.writes = 0;
        EXPECT_FALSE(try_buy_bus(store, c.bus));
        EXPECT_EQ(store.writes, 0);
        // The two checks cover different slips: the count catches a rewrite of the same value, and
        // this one compares the stored contents.
        EXPECT_EQ(store.entries(), before);
    }
}

TEST(CoinsTest, BuyingAnUnknownBusThrowsBeforeTouchingTheStore) {
    CountingStore store;
    // There are more than enough coins for any known price, so the refusal can only come from the
    // unknown index.
    store.set_int(kCoins, 100000);
    store.writes = 0;
    EXPECT_THROW(try_buy_bus(store, kBusCount), std::out_of_range);
    EXPECT_EQ(store.writes, 0);
}

}  // namespace
}  // namespace fb::state
