/*
 * Cycles an index over the displayed buses and keeps clips, price and buttons in step with it.
 * Browsing moves currentCar, plays a leaving and an arriving clip, then calls currentCarStatus,
 * which refreshes the price and picks the select or purchase button from the ownership stored
 * under that bus's key. Buying and selecting both write to the key-value store, and selecting then
 * hands over to the level-selection panel. MainMenu calls right1 from its play and writes the coin
 * balance into coin_collect.
 */
#include "menus/garaje.h"

#include <string>

#include "menus/main_menu.h"
#include "menus/scene_access.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/errors.h"
#include "platform/store/store.h"
#include "state/coins.h"
#include "state/saved_keys.h"

namespace fb {

using menus::component_of;
using menus::required;

void Garaje::describe(ClassBuilder<Garaje>& c) {
    c.field("currentCar", &Garaje::currentCar);
    c.field("Cars", &Garaje::Cars);
    c.field("selectBtn", &Garaje::selectBtn);
    c.field("purchaseBtn", &Garaje::purchaseBtn);
    c.field("purchaseWarning", &Garaje::purchaseWarning);
    c.field("coin_collect", &Garaje::coin_collect);
    c.field("Text1", &Garaje::Text1);
    c.field("levelselection", &Garaje::levelselection);
    c.field("left", &Garaje::left);
    c.field("right", &Garaje::right);
    c.field("selectssss", &Garaje::selectssss);
    c.op("right1", &Garaje::right1);
    c.op("rightt", &Garaje::rightt);
    c.op("nextCar", &Garaje::nextCar);
    c.op("previousCar", &Garaje::previousCar);
    c.op("currentCarStatus", &Garaje::currentCarStatus);
    c.op("showPrice", &Garaje::showPrice);
    c.op("purchaseCar", &Garaje::purchaseCar);
    c.op("closePurchaseWarning", &Garaje::closePurchaseWarning);
    c.op("selectCar", &Garaje::selectCar);
    c.op("back", &Garaje::back);
}

void Garaje::awake() {
    instance = this;
}

void Garaje::start() {
    engine().set_time_scale(1);
    // Bus 0 needs no purchase: writing its key at each start makes the test in currentCarStatus
    // hold for it.
    engine().store().set_int(state::owned_bus_key(0), 1);
}

void Garaje::set_browse_buttons_interactable(bool interactable) {
    component_of<ui::Button>(*right, "Button").interactable = interactable;
    component_of<ui::Button>(*left, "Button").interactable = interactable;
    component_of<ui::Button>(*selectssss, "Button").interactable = interactable;
}

// Locks the three buttons for 2.5 s, so that no press on them starts another clip pair meanwhile;
// rightt ends the lock.
void Garaje::right1() {
    set_browse_buttons_interactable(false);
    invoke("rightt", 2.5);
}

void Garaje::rightt() {
    set_browse_buttons_interactable(true);
}

void Garaje::play_pair(int out_car, const char* out_clip, int in_car, const char* in_clip) {
    component_of<anim::Animation>(*Cars[out_car], "Animation").Play(out_clip);
    component_of<anim::Animation>(*Cars[in_car], "Animation").Play(in_clip);
}

void Garaje::nextCar() {
    guarded([&] {
        if (currentCar < Cars.length() - 1) {
            // old is the bus that leaves and currentCar already the one that arrives. From 0, old
            // stays 0 while currentCar becomes 1; both tests read old, so one press plays a single
            // pair.
            const int old = currentCar++;
            if (old == 0) play_pair(0, "buswhiteforward2", 1, "Busgarage1");
            if (old == 1) play_pair(1, "busgreenforward", 2, "REDBUSFORWARD1");
        } else {
            // Past the last bus the index wraps to 0. Indices and clip names are written out for
            // three buses, so a fourth needs new pairs here and in previousCar.
            currentCar = 0;
            play_pair(2, "REDBUSFORWARD2", 0, "buswhiteforward1");
        }
        currentCarStatus();
    });
}

void Garaje::previousCar() {
    guarded([&] {
        if (currentCar <= 0) {
            currentCar = Cars.length() - 1;
            play_pair(0, "buswhitereverse3", 2, "BUSREFREVERSE1");
        } else {
            // From 2, currentCar becomes 1 and the first pair plays; from 1 it becomes 0 and the
            // second plays.
            const int old = currentCar--;
            if (old == 2) play_pair(2, "BUSREDRERVERS2", 1, "busgreenrevers");
            if (currentCar == 0) play_pair(1, "busgreenreverse", 0, "buswhitereverse1");
        }
        currentCarStatus();
    });
}

void Garaje::currentCarStatus() {
    guarded([&] {
        showPrice();
        const bool owned = engine().store().get_int(state::owned_bus_key(currentCar)) == 1;
        // The buttons get opposite states, so a bus is offered either for selection or for
        // purchase.
        selectBtn->set_active(owned);
        purchaseBtn->set_active(!owned);
    });
}

void Garaje::showPrice() {
    guarded([&] { Text1->text = std::to_string(_price()); });
}

int Garaje::_price() const {
    // Checked before bus_price is asked, because currentCar is also a scene field and could arrive
    // as -1.
    if (currentCar < 0 || currentCar >= state::kBusCount)
        throw SceneConfigError("Garaje.currentCar " + std::to_string(currentCar) +
                               " has no price (buses 0 to 2)");
    return state::bus_price(currentCar);
}

void Garaje::purchaseCar() {
    KeyValueStore& store = engine().store();
    const int price = _price();
    // A balance equal to the price is enough: at a price of 500, 500 coins go on to the purchase,
    // while 499 show the warning for 1.5 s and leave the store unchanged.
    if (store.get_int(state::kCoins) < price) {
        engine().log().debug("checkcar");
        purchaseWarning->set_active(true);
        invoke("closePurchaseWarning", 1.5);
        return;
    }
    engine().log().debug("checkcar1");
    state::try_buy_bus(store, currentCar);
    // Read again after try_buy_bus, so the text shows the balance the store now holds.
    coin_collect->text = std::to_string(store.get_int(state::kCoins));
    selectBtn->set_active(true);
    purchaseBtn->set_active(false);
}

void Garaje::closePurchaseWarning() {
    guarded([&] { purchaseWarning->set_active(false); });
}

void Garaje::selectCar() {
    guarded([&] {
        // Stored before any panel is touched, so the choice is kept even if the MainMenu lookup
        // throws.
        engine().store().set_int(state::kCurrentPlayer, currentCar);
        component_of<anim::Animation>(*Cars[0], "Animation").Play("buswhitereverse3");
        MainMenu& menu = required(MainMenu::instance, "MainMenu.instance");
        menu.Pannels[2]->set_active(false);
        menu.playbus->set_active(false);
        levelselection->set_active(true);
    });
}

void Garaje::back() {
    engine().load_scene("MainMenu");
}

}  // namespace fb
