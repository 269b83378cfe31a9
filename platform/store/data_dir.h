// Where the saved game lives on this machine. Plain functions: the app asks for the folder at
// start-up, creates it, and opens the store inside it.
#pragma once

#include <filesystem>

namespace fb {

// $XDG_DATA_HOME/farebox when XDG_DATA_HOME is set to an absolute path, else
// $HOME/.local/share/farebox (HOME from the password database when unset or not absolute;
// the current folder as a last resort).
std::filesystem::path default_data_dir();

// Creates `dir` and its missing parents and returns it; throws std::filesystem::filesystem_error
// when that is impossible.
std::filesystem::path ensure_data_dir(const std::filesystem::path& dir);

}  // namespace fb
