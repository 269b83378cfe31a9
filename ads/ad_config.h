// The ad manager's configuration records, edited in the scene with the manager object: one
// record per format (ad-unit identifier, show flag, position), the three link addresses, the
// position enumerations shared with the panel triggers and the second manager's two small
// enumerations. Plain data with the defaults they are created with; no behaviour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/registry.h"

namespace fb {

namespace ad_config {

/// Size-and-place names of a banner; the manager passes them on as text.
enum class BannerPosition : std::int32_t {
    TopSmartBanner = 0,
    BottomSmartBanner = 1,
    TopCenter = 2,
    TopRight = 3,
    TopLeft = 4,
    BottomCenter = 5,
    BottomRight = 6,
    BottomLeft = 7,
    AdaptiveTop = 8,
    AdaptiveBottom = 9
};
enum class MediumAdsPosition : std::int32_t {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3
};
enum class NativePosition : std::int32_t {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3
};

/// The enumeration name of a banner position ("TopSmartBanner" ... "AdaptiveBottom"); "" for a
/// value outside the enumeration.
std::string banner_position_name(BannerPosition p);

struct GoogleAdmob {
    struct AdmobBannerIDs {
        bool IsShowBanner = false;
        BannerPosition BannerAdsPosition = BannerPosition::TopSmartBanner;
        std::string AdmobBannerID;
    };
    struct AdmobMediumRectangleIDs {
        bool IsShowMediumRectangleAds = false;
        MediumAdsPosition MediumRectanglePosition;
        std::string AdmobMediumRectangleID;
        AdmobMediumRectangleIDs() : MediumRectanglePosition(MediumAdsPosition::BottomLeft) {}
    };
    struct AdmobAppOpenIDs {
        bool IsShowAppOpenAds = false;
        std::string AdmobAppOpenID;  ///< not read: the app-open ad uses OpenAdVeltoID
    };
    struct AdmobInterstitalIDs {
        std::string AdmobInterstitalID;
    };
    struct AdmobRewardedIDs {
        std::string AdmobRewardedID;
    };

    AdmobBannerIDs AdmobBannerIds;
    AdmobMediumRectangleIDs AdmobMediumRectangleIds;
    AdmobAppOpenIDs AdmobAppOpenIds;
    AdmobInterstitalIDs AdmobinterstitalIds;
    AdmobRewardedIDs AdmobRewardedIds;
};

struct GameLinks {
    std::string MoreGamesLink;
    std::string RateUsLink;
    std::string PrivacyLink;
};

}  // namespace ad_config

enum class AdType : std::int32_t { TestAds = 0, LiveAds = 1 };
enum class AdPriority : std::int32_t { Admob = 0, Velto = 1 };

template <>
struct EnumNames<ad_config::BannerPosition> {
    static std::vector<std::string> names() {
        return {"TopSmartBanner", "BottomSmartBanner", "TopCenter",   "TopRight",
                "TopLeft",        "BottomCenter",      "BottomRight", "BottomLeft",
                "AdaptiveTop",    "AdaptiveBottom"};
    }
};
template <>
struct EnumNames<ad_config::MediumAdsPosition> {
    static std::vector<std::string> names() {
        return {"TopLeft", "TopRight", "BottomLeft", "BottomRight"};
    }
};
template <>
struct EnumNames<AdType> {
    static std::vector<std::string> names() { return {"TestAds", "LiveAds"}; }
};
template <>
struct EnumNames<AdPriority> {
    static std::vector<std::string> names() { return {"Admob", "Velto"}; }
};

/// Describes a field that lives inside a record of component T, under a dotted scene name
/// ("googleAdmob.AdmobBannerIds.IsShowBanner"); `get` reaches the member from the component.
template <class T, class F, class Get>
void describe_record_field(ClassInfo& info, std::string name, Get get) {
    using Traits = FieldTraits<F>;
    FieldInfo f;
    f.name = std::move(name);
    f.type = Traits::type();
    f.assign = [get](LiveObject& o, const Value& v) {
        return Traits::from(v, get(static_cast<T&>(o)));
    };
    f.read = [get](const LiveObject& o) {
        return Traits::to(get(const_cast<T&>(static_cast<const T&>(o))));
    };
    info.fields.push_back(std::move(f));
}

}  // namespace fb

#include "platform/ads/ad_types.h"

namespace fb {
template <>
struct EnumNames<ads::AdPosition> {
    static std::vector<std::string> names() {
        return {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
    }
};
}  // namespace fb
