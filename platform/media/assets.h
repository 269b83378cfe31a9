// Where the game's asset files live (meshes, textures, sprites, audio, fonts under one folder)
// and how a named asset finds its file there. The app may point the folder elsewhere once at
// start; otherwise FAREBOX_ASSETS or the source tree's assets/ folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fb::media {

std::filesystem::path assets_dir();
void set_assets_dir(std::filesystem::path dir);

/// The file of an asset named in a scene: assets/<folder>/<name>, with `default_extension`
/// (".obj", ".png", ...) added when the name has none.
std::filesystem::path asset_file(std::string_view folder, std::string_view name,
                                 std::string_view default_extension);

/// Reads a whole file into `bytes`; false when it cannot be opened.
bool read_file(const std::filesystem::path& path, std::string& bytes);

}  // namespace fb::media
