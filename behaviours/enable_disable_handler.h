// Enable_Disable_Handler: runs scene-configured action lists when its object starts, is shown,
// is hidden or is destroyed. Attached and wired by the scenes; created and destroyed with its
// object.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb {

namespace detail {
// The scenes call one action list "start", the name of the lifecycle step too: the step is
// overridden here so the derived class can keep the field under its own name.
class StartForwarder : public Behaviour {
  public:
    void start() final { on_start(); }

  protected:
    virtual void on_start() = 0;
};
}  // namespace detail

class Enable_Disable_Handler : public detail::StartForwarder {
  public:
    ActionList start;      ///< once, when the object first starts (after the first onEnable)
    ActionList onEnable;   ///< every time the object becomes active
    ActionList onDisable;  ///< every time the object becomes inactive
    ActionList onDestroy;  ///< when the object is destroyed

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    static void describe(ClassBuilder<Enable_Disable_Handler>& c);

  protected:
    void on_start() override;
};

}  // namespace fb
