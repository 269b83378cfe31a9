// The behaviour every KeyValueStore must share, run against each implementation.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "tests/platform/store/store_test_support.h"

namespace fb {
namespace {

using Entry = KeyValueStore::Entry;
using namespace std::string_literals;

// Each maker hides how one store is built behind the same make(), the only thing the fixture asks
// of it, so another implementation joins by getting such a struct and a place in Makers.
struct MemoryMaker {
    std::unique_ptr<KeyValueStore> make() { return std::make_unique<MemoryStore>(); }
};

struct SqliteMaker {
    testing::TempDir dir;
    std::unique_ptr<KeyValueStore> make() {
        SqliteStore::Opened opened = SqliteStore::open(dir / "farebox.db");
        // Opening reports trouble as text, so a fresh file must give neither an error nor a
        // warning.
        EXPECT_EQ(opened.error, "");
        EXPECT_EQ(opened.warning, "");
        return std::move(opened.store);
    }
};

template <typename Maker>
class StoreContractTest : public ::testing::Test {
  protected:
    Maker maker;
    // Built from maker, so it must be declared after it. Members are destroyed in reverse order,
    // which closes the store before SqliteMaker's folder is deleted.
    std::unique_ptr<KeyValueStore> store = maker.make();
};

using Makers = ::testing::Types<MemoryMaker, SqliteMaker>;
// Each test body runs once per maker, with a new fixture each time, so every test starts on an
// empty store.
TYPED_TEST_SUITE(StoreContractTest, Makers);

// Keys a saved game must cope with besides plain names.
const std::vector<std::string> kOddKeys = {
    "it's", "\"quoted\"", "Ünïcødé 🚌", "", "'); DROP TABLE entries; --", "with\0nul"s, "level10",
};

TYPED_TEST(StoreContractTest, AbsentKeysReadAsDefaults) {
    for (const std::string& key : kOddKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(this->store->get_int(key), 0);
        EXPECT_EQ(this->store->get_text(key), "");
        EXPECT_FALSE(this->store->has(key));
    }
    // The reads above must not have created entries as a side effect.
    EXPECT_TRUE(this->store->entries().empty());
}

TYPED_TEST(StoreContractTest, ValuesRoundTripUnderAnyKey) {
    // The field an entry does not use holds 0 or "", which is also what the getter of the other
    // kind must return. One list can therefore check both getters.
    const std::vector<Entry> written = {
        {"Coins", false, -20, ""},
        {"TotalCash", false, std::numeric_limits<int32_t>::max(), ""},
        {"low", false, std::numeric_limits<int32_t>::min(), ""},
        {"zero", false, 0, ""},
        {"GameStarter", true, 0, "true"},
        {"empty text", true, 0, ""},
        {"text with nul", true, 0, "a\0b"s},
        {"long", true, 0, std::string(200000, 'x')},
        {"lines", true, 0, "first\nsecond\r\n'third'"},
        {kOddKeys[0], false, 7, ""},
        {kOddKeys[1], true, 0, "it's \"fine\""},
        {kOddKeys[2], true, 0, "Ω ≈ 🚍"},
        {kOddKeys[3], false, 42, ""},
        {kOddKeys[4], false, -1, ""},
        {kOddKeys[5], true, 0, "nul key"},
    };
    for (const Entry& e : written) {
        if (e.is_text) {
            this->store->set_text(e.key, e.text_value);
        } else {
            this->store->set_int(e.key, e.int_value);
        }
    }
    // Reading starts only after all writes, so a key that overwrote or cut short another one shows
    // up here, such as the nul key stored as plain "with".
    for (const Entry& e : written) {
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(this->store->has(e.key));
        EXPECT_EQ(this->store->get_int(e.key), e.int_value);
        EXPECT_EQ(this->store->get_text(e.key), e.text_value);
    }
    std::vector<Entry> sorted = written;
    // std::string compares bytes as unsigned values, the same order entries() has to return.
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    EXPECT_EQ(this->store->entries(), sorted);
}

TYPED_TEST(StoreContractTest, OverwriteKeepsOnlyTheLatestValue) {
    this->store->set_int("Coins", 100);
    this->store->set_int("Coins", -5);
    this->store->set_text("GameStarter", "false");
    this->store->set_text("GameStarter", "true");
    EXPECT_EQ(this->store->entries(),
              (std::vector<Entry>{{"Coins", false, -5, ""}, {"GameStarter", true, 0, "true"}}));
}

// The kind is switched in both directions, and the old value must vanish from its getter as well
// as from entries().
TYPED_TEST(StoreContractTest, AKeyHoldsOneKindAtATime) {
    this->store->set_text("a", "text first");
    this->store->set_int("a", 12);
    this->store->set_int("b", 34);
    this->store->set_text("b", "text last");
    EXPECT_EQ(this->store->get_int("a"), 12);
    EXPECT_EQ(this->store->get_text("a"), "");
    EXPECT_EQ(this->store->get_int("b"), 0);
    EXPECT_EQ(this->store->get_text("b"), "text last");
    EXPECT_EQ(this->store->entries(),
              (std::vector<Entry>{{"a", false, 12, ""}, {"b", true, 0, "text last"}}));
}

TYPED_TEST(StoreContractTest, EntriesAreSortedByKeyBytes) {
    for (const char* key : {"level2", "é", "a", "", "Player1", "level10", "B"}) {
        this->store->set_int(key, 1);
    }
    std::vector<std::string> keys;
    for (const Entry& e : this->store->entries()) keys.push_back(e.key);
    // Capitals come before small letters, "level10" before "level2" because '1' < '2', and "é"
    // last because its first UTF-8 byte, 0xC3, is above all ASCII.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "Player1", "a", "level10", "level2", "é"}));
}

}  // namespace
}  // namespace fb
