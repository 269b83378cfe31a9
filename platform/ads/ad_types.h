// Plain values of the local ads service: formats, sizes, positions, requests, errors, rewards
// and the handles by which the game's ad objects are known to the service. Everything here is
// plain data, so it may cross to the service's thread and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fb::ads {

enum class Format { Banner, MediumRectangle, Interstitial, Rewarded, AppOpen };
const char* format_name(Format f);

/// Where a view-based ad sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* position_name(AdPosition p);

/// Screen orientation an app-open ad is made for.
enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };

/// The size of a view-based ad, in screen pixels. A width of kFullWidth spans the screen.
struct AdSize {
    enum class Kind { Banner, SmartBanner, MediumRectangle, AnchoredAdaptive };
    static constexpr int kFullWidth = -1;
    Kind kind = Kind::Banner;
    int width = 320;
    int height = 50;

    static AdSize banner() { return {Kind::Banner, 320, 50}; }
    static AdSize smart_banner() { return {Kind::SmartBanner, kFullWidth, 0}; }
    static AdSize medium_rectangle() { return {Kind::MediumRectangle, 300, 250}; }
    /// The landscape anchored adaptive banner for `width` (kFullWidth: the screen's width).
    static AdSize landscape_anchored_adaptive(int width) {
        return {Kind::AnchoredAdaptive, width, 0};
    }
    /// Pixel size on a screen of `screen_w` x `screen_h` (full width and the height of the
    /// smart and adaptive kinds are worked out here).
    void resolve(int screen_w, int screen_h, int& w, int& h) const;
    const char* kind_name() const;
    bool operator==(const AdSize&) const = default;
};

/// What an ad load asks for. Non-personalised unless consent allows otherwise.
struct AdRequest {
    bool non_personalized = true;
    std::vector<std::string> keywords;  ///< the game sends none
};

struct LoadError {
    int code = 0;
    std::string message;
};

struct Reward {
    std::string type;
    int amount = 0;
};

/// A view or full-screen ad as the service knows it: index and generation, tested before use.
struct AdHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    bool operator==(const AdHandle&) const = default;
};

/// State of one mediation adapter after initialisation.
struct AdapterStatus {
    std::string name;
    bool ready = false;
};

/// Consent status values of the consent service.
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* consent_status_name(ConsentStatus s);

/// Debug geography of a consent request: 0 disabled, 1 the European Economic Area, 2 outside.
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> test_device_hashed_ids;
};

struct ConsentRequestParameters {
    bool tag_for_under_age_of_consent = false;
    ConsentDebugSettings debug;
};

struct FormError {
    int code = 0;
    std::string message;
};

}  // namespace fb::ads
