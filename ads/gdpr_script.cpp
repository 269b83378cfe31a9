/*
 * Runs the consent dialogue as a chain of asynchronous steps: update the consent information, load
 * a form, show it if consent is required, then load again after it is dismissed. Each answer is
 * posted to the main thread with a weak handle, so the chain ends if the component goes away. An
 * error at any step is logged and ends the chain without a retry.
 */
#include "ads/gdpr_script.h"

#include "ads/main_thread.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"

namespace fb {

void GDPRScript::awake() {
    ads::AdsService* service = ads::AdsService::of(engine());
    if (!service) return;
    ads::ConsentDebugSettings debug;
    debug.geography = ads::DebugGeography::EEA;
    debug.test_device_hashed_ids = {kTestDeviceHashedId};
    ads::ConsentRequestParameters params;
    params.tag_for_under_age_of_consent = false;
    params.debug = debug;
    Engine* e = &engine();
    Weak<GDPRScript> self(this);
    // The callback may outlive this component, so it captures the engine and a weak handle rather
    // than `this`.
    service->request_consent_info_update(params, [e, self](std::optional<ads::FormError> error) {
        post_to_owner<GDPRScript>(e, self, "GDPRScript: an answer of the consent service",
                                  [error](GDPRScript& g) { g.OnConsentInfoUpdated(error); });
    });
}

void GDPRScript::OnConsentInfoUpdated(std::optional<ads::FormError> error) {
    if (error) {
        engine().log().error(error->message);
        return;
    }
    ads::AdsService* service = ads::AdsService::of(engine());
    // With no form available the chain stops here without an error.
    if (service && service->is_consent_form_available()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    ads::AdsService* service = ads::AdsService::of(engine());
    if (!service) return;
    Engine* e = &engine();
    Weak<GDPRScript> self(this);
    service->load_consent_form([e, self](int form, std::optional<ads::FormError> error) {
        post_to_owner<GDPRScript>(
            e, self, "GDPRScript: an answer of the consent service",
            [form, error](GDPRScript& g) { g.OnLoadConsentForm(form, error); });
    });
}

void GDPRScript::OnLoadConsentForm(int form, std::optional<ads::FormError> error) {
    if (error) {
        engine().log().error(error->message);
        return;
    }
    _consentForm = form;
    ads::AdsService* service = ads::AdsService::of(engine());
    // This test ends the loop begun by OnShowForm(). While the status is Required the form just
    // loaded is shown; once it is anything else, that form is stored in _consentForm but not
    // shown.
    if (!service || service->consent_status() != ads::ConsentStatus::Required) return;
    Engine* e = &engine();
    Weak<GDPRScript> self(this);
    service->show_consent_form(_consentForm, [e, self](std::optional<ads::FormError> err) {
        post_to_owner<GDPRScript>(e, self, "GDPRScript: an answer of the consent service",
                                  [err](GDPRScript& g) { g.OnShowForm(err); });
    });
}

void GDPRScript::OnShowForm(std::optional<ads::FormError> error) {
    if (error) {
        engine().log().error(error->message);
        return;
    }
    // Dismissal does not say whether consent was settled, so a fresh form is loaded and
    // OnLoadConsentForm() checks the status again.
    LoadConsentForm();
}

}  // namespace fb
