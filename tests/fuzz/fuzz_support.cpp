/*
 * Creates one uniquely named directory per process on first request and deletes it with its
 * contents at normal exit.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fb::fuzz {

namespace {
std::filesystem::path make_scratch() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? "/dev/shm"
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "farebox-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern must be writable and
    // afterwards holds the real path.
    if (!mkdtemp(pattern.data())) std::abort();
    // Static because the captureless exit handler needs it, and constructed before std::atexit so
    // that it is destroyed only after the handler ran.
    static const std::filesystem::path made = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return made;
}
}  // namespace

const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = make_scratch();
    return dir;
}

void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fb::fuzz
