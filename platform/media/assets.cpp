#include "platform/media/assets.h"

#include <cstdlib>

namespace fb::media {

namespace {
std::filesystem::path& configured() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

std::filesystem::path assets_dir() {
    if (!configured().empty()) return configured();
    if (const char* env = std::getenv("FAREBOX_ASSETS"); env && *env) return env;
#ifdef FAREBOX_SOURCE_ASSETS
    return FAREBOX_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

void set_assets_dir(std::filesystem::path dir) {
    configured() = std::move(dir);
}

}  // namespace fb::media
