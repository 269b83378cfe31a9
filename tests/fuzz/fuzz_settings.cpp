// The settings files of arbitrary bytes: the links file, an animation clip and an animator
// controller. The first byte picks which; each refuses bad input with its own error type.
#include <cstdint>
#include <exception>
#include <string>

#include "menus/links_config.h"
#include "platform/anim/clip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
            case 0:
                (void)fb::menus::parse_links_config(text, "links.json");
                break;
            case 1:
                (void)fb::anim::parse_clip("fuzz", text);
                break;
            default:
                (void)fb::anim::parse_controller("fuzz", text);
                break;
        }
    } catch (const fb::menus::ConfigError&) {
    } catch (const fb::anim::ClipError&) {
    }
    return 0;
}
