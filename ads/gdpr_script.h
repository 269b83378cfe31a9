// GDPRScript: asks the consent service whether the player must consent to personalised ads
// and, when consent is required, loads and shows the service's form (again after each
// dismissal while consent stays required). Runs once each time its object is created; neither
// waits for nor informs the ad manager.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/ad_types.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb {

class GDPRScript : public Behaviour {
  public:
    /// The hashed identifier of the developers' test device (a build setting).
    static constexpr const char* kTestDeviceHashedId = "5B1E6C0D2A9F47E38C61D0B7A4F2E915";

    void awake() override;
    static void describe(ClassBuilder<GDPRScript>&) {}
    int consent_form() const { return _consentForm; }

  private:
    void OnConsentInfoUpdated(std::optional<ads::FormError> error);
    void LoadConsentForm();
    void OnLoadConsentForm(int form, std::optional<ads::FormError> error);
    void OnShowForm(std::optional<ads::FormError> error);

    int _consentForm = 0;
};

}  // namespace fb
