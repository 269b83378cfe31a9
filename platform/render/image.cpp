/*
 * Checks that an image has a size, makes the target's parent folder and writes the tightly packed
 * RGBA rows as a PNG, reporting failure through `error`.
 */
#include "platform/render/image.h"

#include <system_error>

#include <stb_image_write.h>

namespace fb::render {

bool save_png(const Image& image, const std::filesystem::path& path, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = "empty image";
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent to create, and a folder that already exists is not an error.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace fb::render
