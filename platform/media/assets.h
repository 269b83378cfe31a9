// Where the game's asset files live (meshes, textures, sprites, audio under one folder). The
// app may point it elsewhere once at start; otherwise FAREBOX_ASSETS or the source tree's
// assets/ folder.
#pragma once

#include <filesystem>

namespace fb::media {

std::filesystem::path assets_dir();
void set_assets_dir(std::filesystem::path dir);

}  // namespace fb::media
