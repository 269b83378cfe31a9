/*
 * Keeps the last published ad service in one function-local record and hands it out only while its
 * weakly held owner lives.
 */
#include "menus/app_open_ads.h"

namespace fb::menus {

namespace {
struct Published {
    Weak<Component> owner;
    AppOpenAds* ads = nullptr;
};
Published& published() {
    static Published p;
    return p;
}
}  // namespace

void publish_app_open_ads(Component& owner, AppOpenAds& ads) {
    published() = {&owner, &ads};
}

AppOpenAds* app_open_ads() {
    const Published& p = published();
    return p.owner ? p.ads : nullptr;
}

}  // namespace fb::menus
