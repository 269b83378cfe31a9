// Textures drawn by code for the user interface and soft effects, white with coverage in alpha
// so an Image's colour tints them: the icons "icon_back", "icon_left", "icon_right",
// "icon_settings", "icon_sound_on", "icon_sound_off", "icon_music_on", "icon_music_off",
// "icon_exit", "icon_pause", "icon_play"; "coin" (in its own gold); "round" (a disc, the corners
// of rounded widgets), "shadow" (a soft disc, the shadow of widgets) and "blob" (the soft round
// shadow under vehicles and people). Part of the built-in textures of TextureLibrary.
#pragma once

#include <string_view>

namespace fb::media {

struct TextureData;

/// Draws an icon or effect texture by name; false when the name is not one.
bool build_icon_texture(std::string_view name, TextureData& out);

}  // namespace fb::media
