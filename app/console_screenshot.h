// The console's `screenshot NAME [WIDTH HEIGHT]`: draws what a player would see now through the
// offscreen renderer and saves it as <data folder>/screenshots/NAME.png. Only in builds with the
// window layer; added to the headless console by main.
#pragma once

#include <filesystem>

namespace fb {
class Console;
void add_screenshot_commands(Console& console, const std::filesystem::path& data_dir);
}  // namespace fb
