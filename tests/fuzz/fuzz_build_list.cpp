// The build list (assets/scenes/build.json) of arbitrary bytes, read as at start-up.
#include <cstdint>
#include <string>

#include "platform/scene/json_scene_source.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static makes the folder once per process. Its value is ignored, because
    // create_directories also returns false when the folder already exists.
    static const bool made =
        std::filesystem::create_directories(fb::fuzz::scratch_dir() / "scenes");
    (void)made;
    // Written before the source is built, so each input replaces the previous list.
    fb::fuzz::write_bytes(fb::fuzz::scratch_dir() / "scenes" / "build.json",
                          std::string_view(reinterpret_cast<const char*>(data), size));
    fb::JsonSceneSource source(fb::fuzz::scratch_dir());
    for (const std::string& name : source.build_list()) (void)source.index_of(name);
    (void)source.has_scene("MainMenu");
    return 0;
}
