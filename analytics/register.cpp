/*
 * Adds the analytics classes to the global ClassRegistry; Singleton::Instance names an object it
 * creates after the entry made here.
 */
#include "analytics/register.h"

#include "analytics/fb_analytics.h"
#include "analytics/firebase_listener.h"
#include "analytics/logger.h"
#include "platform/core/registry.h"

namespace fb {

void register_analytics_classes() {
    auto& registry = ClassRegistry::global();
    registry.add<FbAnalytics>("FbAnalytics");
    registry.add<FireBaseListener>("FireBaseListener");
    registry.add<LogSettings>("LogSettings");
}

}  // namespace fb
