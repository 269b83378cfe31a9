// Shared by the fuzz targets: a private scratch folder (in memory where the machine has one,
// so the saved game's syncs cost little), removed when the process exits.
#pragma once

#include <filesystem>
#include <string_view>

namespace fb::fuzz {

/// The target's own folder, made on first use.
const std::filesystem::path& scratch_dir();

/// Writes `bytes` to `file`, replacing it.
void write_bytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace fb::fuzz
