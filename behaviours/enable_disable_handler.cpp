/*
 * Each lifecycle step runs its own action list. The start step arrives through on_start(), because
 * StartForwarder has made start() final and the name start belongs to the list here.
 */
#include "behaviours/enable_disable_handler.h"

namespace fb {

void Enable_Disable_Handler::describe(ClassBuilder<Enable_Disable_Handler>& c) {
    c.field("start", &Enable_Disable_Handler::start);
    c.field("onEnable", &Enable_Disable_Handler::onEnable);
    c.field("onDisable", &Enable_Disable_Handler::onDisable);
    c.field("onDestroy", &Enable_Disable_Handler::onDestroy);
}

void Enable_Disable_Handler::on_start() {
    start.run();
}
void Enable_Disable_Handler::on_enable() {
    onEnable.run();
}
void Enable_Disable_Handler::on_disable() {
    onDisable.run();
}
void Enable_Disable_Handler::on_destroy() {
    onDestroy.run();
}

}  // namespace fb
