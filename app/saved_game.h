// Opening the saved game at start-up: the SQLite store in the data folder, or an in-memory
// store when that cannot be had. Called once by main(); the caller owns the returned store.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/store.h"

namespace fb {

struct SavedGame {
    std::unique_ptr<KeyValueStore> store;
    /// False when the game runs on a memory store (progress lasts until it quits).
    bool persistent = false;
    /// One line each, for the player and the log: a damaged file moved aside (warning) or a
    /// store that could not be opened (error).
    std::vector<std::string> warnings, errors;
};

/// Creates `data_dir` when missing and opens `data_dir`/farebox.db. Never throws: every failure
/// falls back to a memory store with one clear error line.
SavedGame open_saved_game(const std::filesystem::path& data_dir);

}  // namespace fb
