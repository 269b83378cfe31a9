// CanvasSetting: makes its object's canvas match the device's screen resolution each time the
// object is shown. Attached by the scenes; created and destroyed with its object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/widgets.h"

namespace fb {

class CanvasSetting : public Behaviour {
  public:
    CanvasSetting() { _Canvas.set_field_name("_Canvas"); }
    void on_enable() override;
    static void describe(ClassBuilder<CanvasSetting>& c);

  private:
    Ref<ui::Canvas> _Canvas;  // fetched again every time the object is shown
};

}  // namespace fb
