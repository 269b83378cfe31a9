// Garaje: the bus garage of the menu scene. Browses the three buses with drive-out/drive-in
// clip pairs, buys a locked bus with coins and selects one to drive. One per menu scene,
// created and destroyed with it; reached through `instance`.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace fb {

class Garaje : public Behaviour {
  public:
    inline static Weak<Garaje> instance;

    int currentCar = 0;               ///< the bus on display, 0-based
    SceneList<Ref<GameObject>> Cars;  ///< buses 0 white, 1 green, 2 red, each with an Animation
    Ref<GameObject> selectBtn;        ///< shown for an owned bus
    Ref<GameObject> purchaseBtn;      ///< shown for a bus not owned yet
    Ref<GameObject> purchaseWarning;  ///< "not enough coins"
    Ref<ui::Text> coin_collect;       ///< coin balance
    Ref<ui::Text> Text1;              ///< price of the bus on display
    Ref<GameObject> levelselection;   ///< the level-selection panel
    Ref<GameObject> left, right, selectssss;  ///< locked while the first bus drives in

    void right1();
    void rightt();
    void nextCar();
    void previousCar();
    void currentCarStatus();
    void showPrice();
    int _price() const;
    void purchaseCar();
    void closePurchaseWarning();
    void selectCar();
    void back();

    void awake() override;
    void start() override;
    static void describe(ClassBuilder<Garaje>& c);

  private:
    void play_pair(int out_car, const char* out_clip, int in_car, const char* in_clip);
    void set_browse_buttons_interactable(bool interactable);
};

}  // namespace fb
