// Describes the advertising classes (ad manager, panel triggers, consent, second manager).
#pragma once

namespace fb {
void register_ads_classes();
}  // namespace fb
