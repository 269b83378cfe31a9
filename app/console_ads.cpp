/*
 * Registers the console commands that report on the local ads service, change its settings, close
 * or watch a full-screen ad, and test what covers an object. The handlers keep a reference to the
 * console and look up the engine, service or object again on each call, so nothing is cached
 * between commands. Each one checks its word count first and throws on a bad word or state, which
 * the console answers with ok:false. The parsing helpers near the top serve ads_set, which edits a
 * copy of the settings and stores it only once the new value has been accepted.
 */
#include "app/console_ads.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "ads/ads_manager.h"
#include "app/console.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/ui/layout.h"
#include "platform/ui/raycast.h"

namespace fb {

namespace {

// 0, 1, 60: bounds as a person writes them.
std::string plain(double v) {
    // Default stream formatting drops trailing zeros, so 60.0 prints as 60, where std::to_string
    // would give 60.000000.
    std::ostringstream out;
    out << v;
    return out.str();
}

using json = nlohmann::ordered_json;

// Turns a missing service into an error, so the callers can use the returned reference without a
// null check of their own.
ads::AdsService& service(const Engine& engine) {
    ads::AdsService* s = ads::AdsService::of(engine);
    if (!s) throw std::runtime_error("the ads service is not running");
    return *s;
}

// Shared by ads_report and ads_set, so both show settings in the same shape. The ordered_json type
// keeps the keys in the order written here.
json settings_json(const ads::ServiceSettings& s) {
    return {{"fill", s.fill},
            {"latency", s.latency},
            {"failure", ads::failure_name(s.failure)},
            {"consent", ads::consent_status_name(s.consent)},
            {"form", s.form_available},
            {"consent_failure", ads::consent_failure_name(s.consent_failure)}};
}

std::string ads_report(const Engine& engine) {
    ads::AdsService& s = service(engine);
    json requests = json::array();
    for (const auto& r : s.requests()) {
        json j = {{"serial", r.serial}, {"kind", r.kind}};
        // Empty fields are left out of the entry, so a reader of the report has to test for the
        // key instead of expecting an empty string.
        if (!r.format.empty()) j["format"] = r.format;
        if (!r.unit.empty()) j["unit"] = r.unit;
        if (!r.size.empty()) j["size"] = r.size;
        if (!r.position.empty()) j["position"] = r.position;
        if (r.kind == "load") j["non_personalized"] = r.non_personalized;
        j["outcome"] = r.outcome;
        // Rounded to three decimals: 1.23456 becomes 1234.56, rounds to 1235 and is reported as
        // 1.235.
        j["time"] = std::round(r.time * 1000) / 1000;
        requests.push_back(std::move(j));
    }
    json views = json::array();
    // Both stay JSON null unless a visible view of that format turns up. If several are visible,
    // the last one in the list is the one reported.
    json banner = nullptr, medium = nullptr;
    for (const auto& v : s.views()) {
        json j = {{"format", ads::format_name(v.format)},
                  {"unit", v.unit},
                  {"state", v.state},
                  {"visible", v.visible}};
        // The size decides for all three keys: a view without one also gets no position and no
        // rect.
        if (!v.size.empty()) {
            j["size"] = v.size;
            j["position"] = v.position;
            j["rect"] = {v.x, v.y, v.w, v.h};
        }
        if (!v.creative.empty()) j["creative"] = v.creative;
        // These two lines copy j, so they must come before the push_back below, which moves its
        // contents away.
        if (v.visible && v.format == ads::Format::Banner) banner = j;
        if (v.visible && v.format == ads::Format::MediumRectangle) medium = j;
        views.push_back(std::move(j));
    }
    const std::string full = s.full_screen_format();
    json on_screen = {{"banner", banner},
                      {"medium_rectangle", medium},
                      {"full_screen", full.empty() ? json(nullptr) : json(full)},
                      {"consent_form", s.consent_form_up()}};
    // The watch_left key exists only while a rewarded ad is full screen, so its absence does not
    // mean zero seconds.
    if (full == "rewarded")
        on_screen["watch_left"] = std::round(s.watch_seconds_left() * 100) / 100;
    // These defaults stand when there is no AdsManager, which keeps the same three keys in the
    // answer either way.
    json overlay = {{"built", false}, {"shown", false}, {"headline", ""}};
    if (AdsManager* m = AdsManager::Instance.get())
        overlay = {{"built", m->overlay_built()},
                   {"shown", m->overlay_shown()},
                   {"headline", m->overlay_headline()}};
    json out = {{"requests", requests},
                {"views", views},
                {"on_screen", on_screen},
                {"overlay", overlay},
                {"consent", ads::consent_status_name(s.consent_status())},
                {"settings", settings_json(s.settings())}};
    return out.dump();
}

double number(const std::string& word, const char* what, double lo, double hi) {
    std::size_t used = 0;
    double v = 0;
    try {
        // The stod call stops at the first character it cannot use and stores how many it read.
        // For "1.5x" that is 3 of 4 characters, and the size comparison below refuses the word.
        v = std::stod(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The isfinite test is needed because stod accepts "nan", and NaN compares false with both
    // bounds, so the range test alone would let it through.
    if (used != word.size() || !std::isfinite(v) || v < lo || v > hi)
        throw std::runtime_error(std::string(what) + " must be a number from " + plain(lo) +
                                 " to " + plain(hi) + ", got \"" + word + "\"");
    return v;
}

// Finds the enum value whose name_of text equals the word. Only the values the caller lists can be
// chosen, so a new enumerator has to be added to the list in ads_set too. The names collected on
// the way serve just the error message.
template <class E, class NameOf>
E named(const std::string& word, const char* what, std::initializer_list<E> values,
        NameOf name_of) {
    std::string names;
    for (E e : values) {
        if (word == name_of(e)) return e;
        names += std::string(names.empty() ? "" : ", ") + name_of(e);
    }
    throw std::runtime_error(std::string(what) + " must be one of " + names + ", got \"" + word +
                             "\"");
}

std::string ads_set(const Engine& engine, const std::vector<std::string>& w) {
    if (w.size() != 2)
        throw std::runtime_error(
            "usage: ads-set fill|latency|failure|consent|form|consent-failure VALUE");
    ads::AdsService& s = service(engine);
    // A working copy: a branch below that throws leaves the service's own settings untouched.
    ads::ServiceSettings st = s.settings();
    const std::string& key = w[0];
    const std::string& v = w[1];
    if (key == "fill")
        st.fill = number(v, "fill", 0, 1);
    else if (key == "latency")
        st.latency = number(v, "latency", 0, 60);
    else if (key == "failure")
        st.failure = named(v, "failure",
                           {ads::Failure::None, ads::Failure::Load, ads::Failure::Show,
                            ads::Failure::Init, ads::Failure::DoubleReward},
                           ads::failure_name);
    else if (key == "consent")
        st.consent = named(v, "consent",
                           {ads::ConsentStatus::Unknown, ads::ConsentStatus::NotRequired,
                            ads::ConsentStatus::Required, ads::ConsentStatus::Obtained},
                           ads::consent_status_name);
    else if (key == "form") {
        if (v != "on" && v != "off")
            throw std::runtime_error("form must be on or off, got \"" + v + "\"");
        st.form_available = v == "on";
    } else if (key == "consent-failure")
        st.consent_failure = named(v, "consent-failure",
                                   {ads::ConsentFailure::None, ads::ConsentFailure::Update,
                                    ads::ConsentFailure::Load, ads::ConsentFailure::Show},
                                   ads::consent_failure_name);
    else
        throw std::runtime_error("unknown ads setting \"" + key +
                                 "\" (fill, latency, failure, consent, form, consent-failure)");
    // Reached only after one branch has accepted its value. The answer is built from the same
    // copy, so it shows all settings and not just the changed one.
    s.set_settings(st);
    return settings_json(st).dump();
}

// Answers with the number of frames that were run: 0 for close, and for watch as many as the
// countdown took.
std::string ad_action(Console& console, const std::vector<std::string>& w) {
    if (w.size() != 1 || (w[0] != "close" && w[0] != "watch"))
        throw std::runtime_error("usage: ad close|watch");
    ads::AdsService& s = service(console.engine());
    if (s.full_screen_format().empty()) throw std::runtime_error("no full-screen ad is on screen");
    int frames = 0;
    if (w[0] == "watch") {
        // Watch as a player would: frames run until the countdown is over, then close.
        constexpr int kMaxWatchFrames = 60 * 60;
        // The cap is 3600 frames, which at Console::kFrameSeconds is 60 seconds of game time, so
        // the loop ends even if the countdown does not move.
        while (s.watch_seconds_left() > 0 && frames < kMaxWatchFrames) {
            console.run_frame();
            ++frames;
        }
        // The frames run above let the game and the service act, so the check made before the loop
        // no longer proves that an ad is up.
        if (s.full_screen_format().empty()) throw std::runtime_error("the ad went away");
    }
    s.close_full_screen();
    return std::to_string(frames);
}

// Holds when a touch on the centre of PATH would land on an ad or the loading overlay instead.
std::string ad_covers(Engine& engine, const std::vector<std::string>& w) {
    if (w.size() != 1) throw std::runtime_error("usage: assert-ad-covers PATH");
    GameObject* object = engine.find(w[0]);
    if (!object) throw std::runtime_error("assert-ad-covers: no object at \"" + w[0] + "\"");
    const Vec2 screen{static_cast<float>(engine.device().screen_width),
                      static_cast<float>(engine.device().screen_height)};
    // The layout is computed afresh from the current device size, and the raycast uses that same
    // layout, so the rectangle and the touch point share one coordinate space.
    const ui::Layout layout = ui::Layout::compute(engine, screen);
    const ui::Rect* rect = layout.rect_of(*object);
    if (!rect) throw std::runtime_error("assert-ad-covers: \"" + w[0] + "\" is not on screen");
    const ui::RaycastHit hit = ui::raycast(layout, rect->center());
    // A touch that hits nothing leaves this empty, which fails the prefix test below and so fails
    // the assert.
    const std::string by = hit.graphic ? hit.graphic->game_object().path() : "";
    // Searching backwards from position 0 is a starts-with test: "AdsService/Banner" matches,
    // "Menu/AdsService/Banner" does not. The slash means that the root object alone does not match
    // either.
    const bool ad = by.rfind("AdsService/", 0) == 0 || by.rfind("Loading/", 0) == 0;
    if (!ad)
        throw std::runtime_error("assert-ad-covers " + w[0] + ": not covered by an ad" +
                                 (by.empty() ? "" : " (the touch lands on \"" + by + "\")"));
    // Dumping through json adds the quotes and escapes the path, as a handler has to return valid
    // JSON text.
    return json(by).dump();
}

}  // namespace

// Call it once per console: add_command throws when a name is already taken. The handlers refer to
// the console, so it must outlive them.
void add_ads_commands(Console& console) {
    console.add_command(
        "assert-ad-covers", "assert-ad-covers PATH",
        [&console](const std::vector<std::string>& w) { return ad_covers(console.engine(), w); });
    console.add_command("ads", "ads", [&console](const std::vector<std::string>& w) {
        if (!w.empty()) throw std::runtime_error("usage: ads");
        return ads_report(console.engine());
    });
    console.add_command(
        "ads-set", "ads-set fill|latency|failure|consent|form|consent-failure VALUE",
        [&console](const std::vector<std::string>& w) { return ads_set(console.engine(), w); });
    console.add_command("ad", "ad close|watch", [&console](const std::vector<std::string>& w) {
        return ad_action(console, w);
    });
}

}  // namespace fb
