// The ads service's settings file of arbitrary bytes: read into settings, or refused with an
// error naming the file and the field.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ads/ads_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)fb::ads::parse_settings(std::string(reinterpret_cast<const char*>(data), size),
                                      "ads-settings.json");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
