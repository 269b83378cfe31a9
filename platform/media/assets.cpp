/*
 * Chooses the assets folder afresh on each call: the one set by the app, then the environment
 * variable, then the compiled-in default. Asset paths are built from that choice, so setting
 * another folder affects later lookups but no path already handed out.
 */
#include "platform/media/assets.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fb::media {

namespace {
std::filesystem::path& configured() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

std::filesystem::path assets_dir() {
    if (!configured().empty()) return configured();
    // A variable that is set but empty counts as unset.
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

std::filesystem::path asset_file(std::string_view folder, std::string_view name,
                                 std::string_view default_extension) {
    std::filesystem::path file{std::string(name)};
    // "horn" becomes "horn.wav", while "horn.wav" stays as it is.
    if (file.extension().empty()) file += std::string(default_extension);
    return assets_dir() / std::string(folder) / file;
}

bool read_file(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

}  // namespace fb::media
