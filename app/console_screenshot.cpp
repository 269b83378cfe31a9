/*
 * Adds the screenshot command, which renders the console's engine off screen, saves a PNG under
 * the data folder and answers with the path, size, draw calls and a colour count. Name and size
 * are checked before any rendering, so bad words cost nothing and write no file. The renderer is
 * created on first use and shared by later calls.
 */
#include "app/console_screenshot.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "app/console.h"
#include "platform/window/offscreen_renderer.h"

namespace fb {

namespace {

// Upper limit for either side; at four bytes a pixel, 4096 by 4096 already takes 64 MiB.
constexpr int kMaxSide = 4096;

/// A file name of letters, digits, '_' and '-': nothing that could leave the screenshots folder.
void check_name(const std::string& name) {
    if (name.empty() || name.size() > 64)
        throw std::invalid_argument("a screenshot name holds 1 to 64 characters");
    for (char c : name) {
        // Plain ASCII ranges do not depend on the locale. A dot is refused too, so "shot.png"
        // fails: the command adds the extension itself.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            throw std::invalid_argument(
                "a screenshot name holds letters, digits, '_' and '-' only, "
                "got \"" +
                name + "\"");
    }
}

// The lower bound of 16 also catches words that stoi cannot parse, as v then stays 0.
int side(const std::string& word, const char* what) {
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || v < 16 || v > kMaxSide)
        throw std::invalid_argument(std::string(what) + " must be a whole number from 16 to " +
                                    std::to_string(kMaxSide) + ", got \"" + word + "\"");
    return v;
}

/// How many distinct colours (5 bits a channel) the picture has: a flat frame has a handful.
int distinct_colours(const render::Image& image) {
    std::set<int> seen;
    // Dropping 3 bits maps 0..255 to 0..31, so white packs to 32767 and shades within the same
    // step of 8 count as one colour. Alpha is ignored, and the bound skips an incomplete last
    // pixel.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        seen.insert((image.rgba[i] >> 3) << 10 | (image.rgba[i + 1] >> 3) << 5 |
                    image.rgba[i + 2] >> 3);
    return static_cast<int>(seen.size());
}

}  // namespace

void add_screenshot_commands(Console& console, const std::filesystem::path& data_dir) {
    // The handler copies data_dir, because the parameter is a reference that may be gone by the
    // time the command runs.
    console.add_command(
        "screenshot", "screenshot NAME [WIDTH HEIGHT]",
        [&console, data_dir](const std::vector<std::string>& words) -> std::string {
            if (words.size() != 1 && words.size() != 3)
                throw std::invalid_argument("usage: screenshot NAME [WIDTH HEIGHT]");
            check_name(words[0]);
            const int width = words.size() == 3 ? side(words[1], "WIDTH") : 1280;
            const int height = words.size() == 3 ? side(words[2], "HEIGHT") : 720;
            // One renderer for the session, made on first use.
            static std::unique_ptr<window::OffscreenRenderer> renderer;
            static std::string renderer_error;
            // A stored error blocks further attempts, so a failed creation is reported again on
            // later calls instead of being retried.
            if (!renderer && renderer_error.empty()) {
                renderer = window::OffscreenRenderer::create(renderer_error);
                // The text must not stay empty, since an empty error is what permits another
                // attempt.
                if (!renderer && renderer_error.empty()) renderer_error = "unknown failure";
            }
            if (!renderer) throw std::runtime_error("no OpenGL context: " + renderer_error);
            const render::Image image = renderer->render(console.engine(), width, height);
            const auto path = data_dir / "screenshots" / (words[0] + ".png");
            std::string error;
            if (!render::save_png(image, path, error))
                throw std::runtime_error("screenshot not saved: " + error);
            // Read after render, so the draw calls belong to the picture just taken.
            const auto& stats = renderer->last_stats();
            return nlohmann::ordered_json{{"path", path.string()},
                                          {"width", width},
                                          {"height", height},
                                          {"draw_calls", stats.scene.draw_calls},
                                          {"colours", distinct_colours(image)}}
                .dump();
        });
}

}  // namespace fb
