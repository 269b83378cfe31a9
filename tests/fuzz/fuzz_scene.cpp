// A scene file of arbitrary bytes, built and (when it builds) loaded with every game class, then
// run for two frames. Named by its own "name" when that is a plain name, so that mutations of
// the shipped scenes get past the first check.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/classes.h"
#include "platform/core/engine.h"
#include "platform/scene/json_scene_source.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string scene_name(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object() && j.contains("name") && j["name"].is_string()) {
        const std::string name = j["name"].get<std::string>();
        if (name.size() < 64 && fb::JsonSceneSource::is_plain_scene_name(name)) return name;
    }
    return "Fuzz";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        fb::register_all_classes();
        std::filesystem::create_directories(fb::fuzz::scratch_dir() / "scenes");
        fb::fuzz::write_bytes(fb::fuzz::scratch_dir() / "scenes" / "build.json",
                              R"({"scenes": []})");
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string name = scene_name(text);
    const auto file = fb::fuzz::scratch_dir() / "scenes" / (name + ".json");
    fb::fuzz::write_bytes(file, text);
    {
        fb::Engine engine;
        engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(fb::fuzz::scratch_dir()));
        if (engine.load_scene(name)) {
            engine.step(1.0 / 60);
            engine.step(1.0 / 60);
        }
    }
    std::filesystem::remove(file);
    return 0;
}
