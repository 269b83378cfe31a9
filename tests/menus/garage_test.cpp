// The bus garage: the drive-out/drive-in clip pairs, purchases at and below the price, and
// selecting a bus.
#include <gtest/gtest.h>

#include "platform/store/store.h"
#include "state/saved_keys.h"
#include "tests/menus/menu_scene.h"

namespace fb {
namespace {

using testing::CaseName;

class GarageTest : public testing::MenuTest {
  protected:
    GarageTest() {
        build_menu();
        frames(1);
    }
};

struct BrowseCase {
    const char* name;
    int from;
    bool next;  // nextCar, else previousCar
    int to;
    int out_car;
    const char* out_clip;
    int in_car;
    const char* in_clip;
};

class Browse : public GarageTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, PlaysTheOutgoingThenTheIncomingClipInTheSameFrame) {
    const auto& p = GetParam();
    garaje->currentCar = p.from;
    for (auto* a : car_anim) a->Stop();
    const auto before = [&](int car) { return car_anim[car]->plays().size(); };
    const std::array<std::size_t, 3> counts = {before(0), before(1), before(2)};
    p.next ? garaje->nextCar() : garaje->previousCar();
    EXPECT_EQ(garaje->currentCar, p.to);
    EXPECT_EQ(last_clip(p.out_car), p.out_clip);
    EXPECT_EQ(last_clip(p.in_car), p.in_clip);
    EXPECT_EQ(car_anim[p.out_car]->plays().back().frame, car_anim[p.in_car]->plays().back().frame);
    const int idle = 3 - p.out_car - p.in_car;
    EXPECT_EQ(car_anim[idle]->plays().size(), counts[idle]) << "the third bus stays still";
    EXPECT_TRUE(car_anim[p.in_car]->IsPlaying(p.in_clip));
}

INSTANTIATE_TEST_SUITE_P(
    Garaje, Browse,
    ::testing::Values(
        BrowseCase{"next_0_to_1", 0, true, 1, 0, "buswhiteforward2", 1, "Busgarage1"},
        BrowseCase{"next_1_to_2", 1, true, 2, 1, "busgreenforward", 2, "REDBUSFORWARD1"},
        BrowseCase{"next_wraps_2_to_0", 2, true, 0, 2, "REDBUSFORWARD2", 0, "buswhiteforward1"},
        BrowseCase{"previous_2_to_1", 2, false, 1, 2, "BUSREDRERVERS2", 1, "busgreenrevers"},
        BrowseCase{"previous_1_to_0", 1, false, 0, 1, "busgreenreverse", 0, "buswhitereverse1"},
        BrowseCase{"previous_wraps_0_to_2", 0, false, 2, 0, "buswhitereverse3", 2,
                   "BUSREFREVERSE1"}),
    CaseName());

TEST_F(GarageTest, BrowsingShowsThePriceAndTheButtonForOwnership) {
    garaje->nextCar();
    EXPECT_EQ(price_text->text, "5000");
    EXPECT_TRUE(purchase->active_self());
    EXPECT_FALSE(select->active_self());
    garaje->previousCar();
    EXPECT_EQ(price_text->text, "0");
    EXPECT_TRUE(select->active_self());
    EXPECT_FALSE(purchase->active_self());
}

TEST_F(GarageTest, TheFirstBusIsOwnedAfterEveryStartEvenIfTheSaveSaysNot) {
    store.set_int(state::owned_bus_key(0), 0);
    restart_menu();
    EXPECT_EQ(store.get_int("Player1"), 1);
}

struct PurchaseCase {
    const char* name;
    int bus;
    int coins;
    bool bought;
    int coins_after;
};

class Purchase : public GarageTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, BuysOnlyWhenTheBalanceCoversThePrice) {
    const auto& p = GetParam();
    garaje->currentCar = p.bus;
    garaje->currentCarStatus();
    store.set_int(state::kCoins, p.coins);
    const std::string shown_before = coins_text->text;
    const int owned_before = store.get_int(state::owned_bus_key(p.bus));
    const bool select_before = select->active_self();
    garaje->purchaseCar();
    EXPECT_EQ(store.get_int(state::kCoins), p.coins_after);
    EXPECT_EQ(store.get_int(state::owned_bus_key(p.bus)), p.bought ? 1 : owned_before);
    EXPECT_EQ(select->active_self(), p.bought || select_before);
    EXPECT_EQ(purchase->active_self(), !(p.bought || select_before));
    EXPECT_EQ(coins_text->text, p.bought ? std::to_string(p.coins_after) : shown_before);
    EXPECT_EQ(warning->active_self(), !p.bought);
    EXPECT_EQ(store.get_int(state::kCurrentPlayer), 0) << "a purchase does not select";
    advance(1.4);
    EXPECT_EQ(warning->active_self(), !p.bought);
    advance(0.2);
    EXPECT_FALSE(warning->active_self());
}

INSTANTIATE_TEST_SUITE_P(Garaje, Purchase,
                         ::testing::Values(PurchaseCase{"green_exact", 1, 5000, true, 0},
                                           PurchaseCase{"green_one_short", 1, 4999, false, 4999},
                                           PurchaseCase{"red_exact", 2, 10000, true, 0},
                                           PurchaseCase{"red_one_short", 2, 9999, false, 9999},
                                           PurchaseCase{"red_with_change", 2, 12345, true, 2345},
                                           PurchaseCase{"free_bus_with_debt", 0, -20, false, -20}),
                         CaseName());

TEST_F(GarageTest, SelectingStoresTheShownIndexAndOpensTheLevelSelection) {
    menu->play();
    garaje->currentCar = 2;
    garaje->selectCar();
    EXPECT_EQ(store.get_int(state::kCurrentPlayer), 2);
    EXPECT_EQ(last_clip(0), "buswhitereverse3");
    EXPECT_FALSE(panels[2]->active_self());
    EXPECT_FALSE(playbus->active_self());
    EXPECT_TRUE(level_panel_root->active_self());
}

TEST_F(GarageTest, ABusListShorterThanTheClipTableEndsBrowsingSilently) {
    garaje->Cars.items().pop_back();
    garaje->currentCar = 1;
    garaje->nextCar();  // wraps to 0, then finds no third bus for its clip
    EXPECT_EQ(garaje->currentCar, 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(GarageTest, BackLoadsTheMenuSceneAgain) {
    garaje->back();
    frames(1);
    EXPECT_NE(loaded_marker("MainMenu"), nullptr);
}

}  // namespace
}  // namespace fb
