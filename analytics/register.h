// The analytics classes (FbAnalytics, FireBaseListener, LogSettings): describes them in the
// global registry. Called once at start before any scene loads; a second call does nothing.
#pragma once

namespace fb {

void register_analytics_classes();

}  // namespace fb
