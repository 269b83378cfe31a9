// The local ads service: fill and latency on the engine's clock, sample units that always fill,
// full-screen ads used once and one at a time, the rewarded countdown, offline loads, the
// settings file, and what it draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "platform/ads/ad_objects.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/core/thread_check.h"
#include "platform/ui/widgets.h"

namespace fb::ads {
namespace {

// Runs the local ads service on an engine whose clock moves when a test steps it, so no test
// sleeps. Ads are created against the same engine, and a load is answered later, while advance
// runs frames. The usual order is settings, events, load, advance, then expectations. Full-screen
// ads share one slot in the service, held from show until close_full_screen. Further tests feed
// settings text and files to the parser, and a second fixture keeps a data folder so that a
// consent choice can outlive a reset.
class Service : public ::testing::Test {
  protected:
    // Members are built before this body runs, so the engine exists when the service is installed
    // on it. The pointer is borrowed: the fixture never deletes the service.
    Service() { service = &AdsService::install(engine); }
    void advance(double seconds) {
        // The small slack absorbs rounding in the summed frames. advance(0.1) should take six
        // frames of 1/60 s; a sum ending just under 0.1 would otherwise cost a seventh.
        const double end = engine.real_time() + seconds - 1e-9;
        while (engine.real_time() < end) engine.step(1.0 / 60);
    }
    void set_fill(double fill) {
        // This is a copy, so the change has no effect until set_settings hands it back.
        auto s = service->settings();
        s.fill = fill;
        service->set_settings(s);
    }
    Engine engine;
    AdsService* service = nullptr;
};

TEST_F(Service, SampleUnitsHaveTheIdentifierFormAndAlwaysFill) {
    // With a fill of 0 the live unit below gets no ad. Both ads are loaded before the same
    // advance, so the unit string alone makes the difference.
    set_fill(0);
    for (Format f : {Format::Banner, Format::MediumRectangle, Format::Interstitial,
                     Format::Rewarded, Format::AppOpen}) {
        const std::string& unit = sample_unit(f);
        // 11 characters of prefix, 16 digits, a slash and 10 digits make 38, which puts the slash
        // at index 27.
        EXPECT_EQ(unit.size(), 38u);
        EXPECT_EQ(unit.substr(0, 11), "fb-app-pub-");
        EXPECT_EQ(unit[27], '/');
    }
    InterstitialAd sample(engine, sample_unit(Format::Interstitial));
    InterstitialAd live(engine, "fb-app-pub-4817350092736152/5530871294");
    sample.load({});
    live.load({});
    advance(1);
    EXPECT_TRUE(sample.is_loaded());
    EXPECT_FALSE(live.is_loaded());
}

TEST_F(Service, FillRateSpreadsFillsEvenlyAndRepeatably) {
    // A quarter per load adds up to a whole ad on the fourth and the eighth load. The pattern is
    // exact because fills are spread by count, not drawn at random.
    set_fill(0.25);
    std::string pattern;
    for (int i = 0; i < 8; ++i) {
        InterstitialAd ad(engine, "fb-app-pub-4817350092736152/5530871294");
        ad.load({});
        // Long enough for the answer to arrive, so a '.' means no fill and not a load still on its
        // way.
        advance(0.6);
        pattern += ad.is_loaded() ? 'F' : '.';
    }
    EXPECT_EQ(pattern, "...F...F");
}

TEST_F(Service, AnswersComeAfterTheLatencyOnTheEnginesClock) {
    auto s = service->settings();
    s.latency = 1.5;
    service->set_settings(s);
    bool loaded = false;
    InterstitialAd ad(engine, sample_unit(Format::Interstitial));
    AdEvents ev;
    ev.loaded = [&] { loaded = true; };
    ad.set_events(ev);
    ad.load({});
    EXPECT_FALSE(loaded);  // never inside the call
    // 84 frames reach 1.4 s, short of the 1.5 s latency; the 12 frames after that reach 1.6 s and
    // bring the answer.
    advance(1.4);
    EXPECT_FALSE(loaded);
    advance(0.2);
    EXPECT_TRUE(loaded);
}

TEST_F(Service, AnswersAreRaisedOnTheWorkerThreadAndReactionsRunOnTheMainThread) {
    std::vector<std::string> violations;
    // The handler writes to the local list by reference, so the previous one has to be back in
    // place before this test returns.
    auto previous =
        set_thread_violation_handler([&](std::string_view what) { violations.emplace_back(what); });
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id raised_on, reacted_on;
    RewardedAd ad(engine, sample_unit(Format::Rewarded));
    AdEvents ev;
    // Runs on the service's worker, so it just notes its thread and posts the rest. Logging
    // directly from here would count as a thread violation.
    ev.loaded = [&] {
        raised_on = std::this_thread::get_id();
        engine.executor().post([&] {
            reacted_on = std::this_thread::get_id();
            engine.log().debug("reacted");  // the log is the main thread's
        });
    };
    ad.set_events(ev);
    ad.load({});
    advance(1);
    set_thread_violation_handler(previous);
    // A default id belongs to no thread, so this shows that the callback ran at all; without it
    // the next check would pass on an event that never came.
    EXPECT_NE(raised_on, std::thread::id{});
    EXPECT_NE(raised_on, main);
    EXPECT_EQ(reacted_on, main);
    EXPECT_TRUE(violations.empty());
}

TEST_F(Service, OfflineLoadFailsWithANetworkError) {
    engine.device().internet_reachable = false;
    std::string message;
    RewardedAd ad(engine, sample_unit(Format::Rewarded));
    AdEvents ev;
    ev.failed_to_load = [&](LoadError e) { message = e.message; };
    ad.set_events(ev);
    ad.load({});
    advance(1);
    EXPECT_EQ(message, "Network error.");
    // The service also keeps a record of requests, and the last entry carries the same reason as
    // the event.
    EXPECT_EQ(service->requests().back().outcome, "failed: Network error.");
}

TEST_F(Service, FullScreenAdIsUsedOnceAndASecondOneWhileUpIsRefused) {
    InterstitialAd a(engine, sample_unit(Format::Interstitial)),
        b(engine, sample_unit(Format::Interstitial));
    std::string refused;
    AdEvents ev;
    ev.failed_to_show = [&](std::string why) { refused = why; };
    b.set_events(ev);
    a.load({});
    b.load({});
    advance(1);
    a.show();
    // Showing uses the ad up at once, before it is closed, so it needs a new load before it could
    // show again.
    EXPECT_FALSE(a.is_loaded());
    EXPECT_EQ(service->full_screen_format(), "interstitial");
    b.show();
    // The refusal is an event like the others and needs a few frames to arrive.
    advance(0.1);
    EXPECT_EQ(refused, "An ad is already showing.");
    EXPECT_TRUE(service->close_full_screen());
    a.show();  // used
    EXPECT_EQ(service->full_screen_format(), "");
    // With a used ad nothing went up, so there is nothing to close and the call says so by
    // returning false.
    EXPECT_FALSE(service->close_full_screen());
}

TEST_F(Service, RewardIsEarnedOnlyAfterFiveSecondsOfWatching) {
    int earned = 0, closed = 0;
    RewardedAd ad(engine, sample_unit(Format::Rewarded));
    AdEvents ev;
    ev.earned = [&](Reward) { ++earned; };
    ev.closed = [&] { ++closed; };
    ad.set_events(ev);
    ad.load({});
    advance(1);
    ad.show();
    engine.set_time_scale(0);  // real time: a paused game still counts down
    // Stops 0.1 s short of the reward; the 0.2 s that follow end 0.1 s past it.
    advance(kRewardedWatchSeconds - 0.1);
    EXPECT_EQ(earned, 0);
    EXPECT_GT(service->watch_seconds_left(), 0);
    advance(0.2);
    EXPECT_EQ(earned, 1);
    // Closing after the reward raises closed once and must not pay a second time. The event is
    // delivered in the frames after the call.
    service->close_full_screen();
    advance(0.1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(earned, 1);
}

TEST_F(Service, DestroyedAdRaisesNothingMore) {
    bool loaded = false;
    // Held by pointer so that the test can destroy the view while its load is still waiting for an
    // answer.
    auto ad = std::make_unique<BannerView>(engine, sample_unit(Format::Banner), AdSize::banner(),
                                           AdPosition::Top);
    AdEvents ev;
    ev.loaded = [&] { loaded = true; };
    ad->set_events(ev);
    ad->load({});
    ad.reset();
    advance(1);
    EXPECT_FALSE(loaded);
    // The service must drop its entry for the view too, or it would go on listing a destroyed
    // object.
    EXPECT_TRUE(service->views().empty());
}

TEST_F(Service, BannerIsDrawnWhereItsPositionPutsIt) {
    BannerView view(engine, sample_unit(Format::Banner), AdSize::banner(), AdPosition::BottomRight);
    view.load({});
    advance(1);
    GameObject* ad = engine.find("AdsService/Banner/Ad");
    // An assertion that stops the test, since the pointer is dereferenced next.
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->active_in_hierarchy());
    auto* rect = ad->get_component<ui::RectTransform>();
    // Anchor (1, 0) is the right edge and the bottom, with y counted upwards, which is what
    // BottomRight asks for.
    EXPECT_EQ(rect->anchorMin, Vec2(1, 0));
    EXPECT_EQ(rect->sizeDelta, Vec2(320, 50));
    view.hide();
    EXPECT_FALSE(ad->active_in_hierarchy());
}

TEST_F(Service, AdaptiveAndSmartSizesFollowTheScreen) {
    int w = 0, h = 0;
    AdSize::landscape_anchored_adaptive(AdSize::kFullWidth).resolve(1280, 720, w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 90);
    // Both the full-width and the smart size take the screen's width; the medium rectangle below
    // ignores the screen and stays 300 by 250.
    AdSize::smart_banner().resolve(800, 360, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 32);
    AdSize::medium_rectangle().resolve(1280, 720, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 250);
}

TEST(ServiceSettingsFile, BadFilesNameTheFieldThatIsWrong) {
    struct Case {
        const char* text;
        const char* error;  // "" when it is read
    };
    const Case cases[] = {
        {R"({"fill": 0.5, "latency": 2, "failure": "show", "consent": "required",
             "form": false, "consent_failure": "load"})",
         ""},
        {"{}", ""},
        {R"({"fill": 1.5})", "f.json: field \"fill\": expected a number from 0 to 1"},
        {R"({"latency": -1})", "f.json: field \"latency\": expected a number from 0 to 60"},
        {R"({"latency": "fast"})", "f.json: field \"latency\": expected a number, got string"},
        {R"({"failure": "sometimes"})",
         "f.json: field \"failure\": expected one of none, load, show, init, double-reward, got "
         "\"sometimes\""},
        {R"({"consent": 2})",
         "f.json: field \"consent\": expected one of unknown, not-required, required, obtained, "
         "got 2"},
        {R"({"form": "yes"})", "f.json: field \"form\": expected true or false, got \"yes\""},
        {R"({"fil": 1})", "f.json: field \"fil\": unknown field"},
        {R"([1])", "f.json: expected an object"},
        {R"({"fill": )", "f.json: JSON syntax error at line 1, column 9: "},
        {R"({"fill": 1e400})", "f.json: number 1e400 is out of range at line 1, column 10"},
        {R"({"fill": 1, "fill": 0})", "f.json: key \"fill\" is written twice in one object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Fresh for each case, so it stays empty when parsing succeeds and no message carries over
        // from the case before.
        std::string error;
        try {
            parse_settings(c.text, "f.json");
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Accepted texts need their own branch: a prefix of length 0 matches any message, so the
        // comparison below would hide an unexpected error.
        if (std::string(c.error).empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
    }
}

TEST(ServiceSettingsFile, ABadFileIsLoggedAndTheDefaultsKept) {
    const auto dir = std::filesystem::temp_directory_path() / "fb_ads_settings_test";
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the service reads it. 7 lies outside the 0 to 1 allowed for fill.
    std::ofstream(dir / "ads-service.json") << R"({"fill": 7})";
    Engine engine;
    // The folder has to be set before install, which reads the settings file from it.
    engine.set_data_dir(dir.string());
    AdsService& service = AdsService::install(engine);
    EXPECT_EQ(service.settings().fill, 1.0);
    ASSERT_EQ(engine.log().count_errors(), 1u);
    EXPECT_NE(engine.log().entries().back().text.find("field \"fill\""), std::string::npos);
    std::ofstream(dir / "ads-service.json") << R"({"fill": 0.5, "latency": 0})";
    service.reset();  // a new session reads the file again
    EXPECT_EQ(service.settings().fill, 0.5);
    EXPECT_EQ(service.settings().latency, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fb::ads

namespace fb::ads {
namespace {

/// An engine whose data folder is a fresh temporary one.
struct WithDataFolder : public ::testing::Test {
    // The test's name keeps the folders of different tests apart. The seed can repeat between
    // runs, so anything left under the same name is removed before the engine is pointed at it.
    WithDataFolder() {
        dir =
            std::filesystem::temp_directory_path() /
            ("fb_ads_consent_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine.set_data_dir(dir.string());
        service = &AdsService::install(engine);
        auto s = service->settings();
        s.consent = ConsentStatus::Required;
        service->set_settings(s);
    }
    ~WithDataFolder() override { std::filesystem::remove_all(dir); }
    void advance(double seconds) {
        const double end = engine.real_time() + seconds - 1e-9;
        while (engine.real_time() < end) engine.step(1.0 / 60);
    }
    // Asks for the consent state with no callbacks and runs a second of frames, so the status
    // returned is the one after the answer.
    ConsentStatus update() {
        service->request_consent_info_update({}, {});
        advance(1);
        return service->consent_status();
    }
    std::filesystem::path dir;
    Engine engine;
    AdsService* service = nullptr;
};

TEST_F(WithDataFolder, TheConsentServiceKeepsThePlayersChoiceForTheNextSession) {
    ASSERT_EQ(update(), ConsentStatus::Required);
    // The form is shown from a posted task and not inside the load callback, the same pattern as
    // reacting to an ad event.
    service->load_consent_form([this](int form, std::optional<FormError>) {
        engine.executor().post([this, form] { service->show_consent_form(form, {}); });
    });
    advance(1);
    ASSERT_TRUE(service->choose_consent(false));
    EXPECT_TRUE(std::filesystem::exists(dir / "ads-consent.json"));

    service->reset();  // the next start on the same data folder
    // Consent is set to Required again after the reset, so Obtained below can come from the stored
    // choice and not from the settings.
    auto s = service->settings();
    s.consent = ConsentStatus::Required;
    service->set_settings(s);
    EXPECT_EQ(update(), ConsentStatus::Obtained);
    EXPECT_FALSE(service->personalized_allowed());  // the stored answer was no
}

TEST_F(WithDataFolder, ADamagedChoiceFileIsReportedAndTheFormAsksAgain) {
    // The word maybe is not valid JSON. The service was installed before this file was written,
    // hence the reset that follows.
    std::ofstream(dir / "ads-consent.json") << "{\"consent\": maybe";
    service->reset();
    auto s = service->settings();
    s.consent = ConsentStatus::Required;
    service->set_settings(s);
    // An unreadable choice counts as no choice: the status stays Required, and the one logged
    // error names the file.
    EXPECT_EQ(update(), ConsentStatus::Required);
    ASSERT_EQ(engine.log().count_errors(), 1u);
    EXPECT_NE(engine.log().entries().back().text.find("ads-consent.json"), std::string::npos);
}

}  // namespace
}  // namespace fb::ads
