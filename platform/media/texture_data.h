// Texture pixels on the CPU: the built-in procedural textures ("checker", "stripes", "road",
// "grid") and PNG files of assets/textures (meshes) or assets/sprites (user-interface images).
// The shared library makes each one once, on first use; the renderer uploads what it finds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fb::media {

struct TextureData {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  ///< rows from the top, 4 bytes a pixel
};

/// A procedural texture by name; false when the name is not one.
bool build_builtin_texture(std::string_view name, TextureData& out);

class TextureLibrary {
  public:
    static TextureLibrary& shared();
    /// A texture by built-in name or PNG file of assets/<folder> ("textures" or "sprites");
    /// nullptr with `error` set when there is none.
    const TextureData* get(std::string_view folder, std::string_view name,
                           std::string* error = nullptr);

  private:
    std::map<std::string, std::unique_ptr<TextureData>, std::less<>> textures_;
    std::map<std::string, std::string, std::less<>> failures_;
};

}  // namespace fb::media
