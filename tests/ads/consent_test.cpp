// The consent check: status, form availability and a failing step decide what the player sees;
// personalised ads wait for the consent service's answer.
#include <gtest/gtest.h>

#include "ads/gdpr_script.h"
#include "tests/ads/ads_test_support.h"

namespace fb {
namespace {

using testing::AdsTest;

class Consent : public AdsTest {
  protected:
    // Counts every request of one kind since the last service reset, whichever component made it.
    int count(const std::string& kind) const {
        int n = 0;
        for (const auto& r : service->requests()) n += r.kind == kind;
        return n;
    }
};

// Covers 4 statuses, form or no form, and 4 failure settings: 32 passes. The expected values below
// follow the steps in order, since each step runs only when the one before it succeeded.
TEST_F(Consent, StatusFormAndFailingStepDecideWhatHappens) {
    using S = ads::ConsentStatus;
    using F = ads::ConsentFailure;
    for (S status : {S::Unknown, S::NotRequired, S::Required, S::Obtained})
        for (bool form : {true, false})
            for (F fail : {F::None, F::Update, F::Load, F::Show}) {
                SCOPED_TRACE(std::string(ads::consent_status_name(status)) +
                             (form ? " form" : " no form") + " failing " +
                             ads::consent_failure_name(fail));
                service->reset();
                set([&](ads::ServiceSettings& s) {
                    s.consent = status;
                    s.form_available = form;
                    s.consent_failure = fail;
                });
                // The error list keeps growing over the passes, so only the difference belongs to
                // this one.
                const std::size_t errors_before = errors().size();
                GameObject& o = root("Consent");
                attach<GDPRScript>(o);
                advance(3);

                const bool updated = fail != F::Update;
                const bool loads_form = updated && form;
                const bool loaded = loads_form && fail != F::Load;
                // A loaded form is shown only for Required. With Required, a form and a failing
                // Show, the pass expects one update, one form-load and one form-show, no form on
                // screen and one error.
                const bool shows = loaded && status == S::Required;
                const bool shown = shows && fail != F::Show;
                // A failure counts only if its step is reached: a failing Load without a form, or
                // a failing Show when consent is already obtained, logs nothing.
                const int expected_errors =
                    (fail == F::Update) || (form && fail == F::Load) || (shows && fail == F::Show);
                EXPECT_EQ(count("consent-update"), 1);
                EXPECT_EQ(count("form-load"), loads_form ? 1 : 0);
                EXPECT_EQ(count("form-show"), shows ? 1 : 0);
                EXPECT_EQ(service->consent_form_up(), shown);
                EXPECT_EQ(static_cast<int>(errors().size() - errors_before), expected_errors);
                engine.destroy(o);
            }
}

TEST_F(Consent, FormCannotBeClosedWithoutAChoiceAndIsLoadedAgainAfterOne) {
    set([](ads::ServiceSettings& s) { s.consent = ads::ConsentStatus::Required; });
    // The manager handles the back key, so without it the check that Back does not quit would
    // prove nothing.
    AdsManager& m = manager();
    frames(1);
    attach<GDPRScript>(root("Consent"));
    advance(2);
    ASSERT_TRUE(service->consent_form_up());
    // The service refuses the ordinary close while the form is up; only choose_consent takes it
    // down.
    EXPECT_FALSE(service->close_full_screen());
    engine.input().press_key(Key::Back);
    frames(1);
    engine.input().release_key(Key::Back);
    EXPECT_FALSE(engine.quit_requested());
    EXPECT_TRUE(service->consent_form_up());
    EXPECT_TRUE(service->choose_consent(true));
    advance(2);
    EXPECT_EQ(count("form-load"), 2);  // a fresh form after the dismissal, not shown: obtained
    EXPECT_FALSE(service->consent_form_up());
    (void)m;
}

TEST_F(Consent, PersonalisedAdsOnlyOnceTheServiceAllowsThem) {
    set([](ads::ServiceSettings& s) { s.consent = ads::ConsentStatus::Required; });
    AdsManager& m = manager();
    attach<GDPRScript>(root("Consent"));
    m.ShowBannerads("TopCenter");  // before any answer
    advance(2);
    m.ShowBannerads("TopCenter");  // consent required, not yet given
    service->choose_consent(false);
    m.ShowBannerads("TopCenter");  // obtained, but no to personalised ads
    // Each record keeps the flag its request was sent with, so the three can be compared together
    // after the answers have changed.
    const auto b = loads("banner");
    ASSERT_EQ(b.size(), 3u);
    EXPECT_TRUE(b[0].non_personalized);
    EXPECT_TRUE(b[1].non_personalized);
    EXPECT_TRUE(b[2].non_personalized);

    service->reset();
    // The reset dropped the earlier answer, so a second object runs the check again before the
    // next banner is requested.
    attach<GDPRScript>(root("Consent2"));
    advance(1);  // not required here
    m.ShowBannerads("TopCenter");
    ASSERT_EQ(loads("banner").size(), 1u);
    EXPECT_FALSE(loads("banner")[0].non_personalized);
}

TEST_F(Consent, TheRequestCarriesTheDebugGeographyAndOneTestDevice) {
    attach<GDPRScript>(root("Consent"));
    // No time has passed: attaching the script is enough to send the request. With no manager in
    // this test, it is also the first entry in the record.
    ASSERT_EQ(count("consent-update"), 1);
    EXPECT_EQ(service->requests()[0].unit, "geography 1, test devices 1");
    EXPECT_EQ(std::string(GDPRScript::kTestDeviceHashedId).size(), 32u);
}

}  // namespace
}  // namespace fb
