// Console command lines of arbitrary bytes, run against the shipped main menu (buttons, texts,
// the saved game on a memory store). Commands that would run many frames are held to a few so
// that each input stays quick; everything else runs as typed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/classes.h"
#include "app/console.h"
#include "menus/url_setup.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/memory_store.h"

namespace {

// "advance 5" or "frames 100000" would run for long without finding more.
bool too_slow(std::string_view line) {
    for (const char* word : {"advance", "frames", "load", "scene"}) {
        const std::size_t n = std::char_traits<char>::length(word);
        if (line.substr(0, n) != word) continue;
        if (word[0] == 'l' || word[0] == 's') return false;
        const std::string rest(line.substr(n));
        const double amount = std::strtod(rest.c_str(), nullptr);
        return !(amount <= (word[0] == 'a' ? 0.1 : 6));
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        fb::register_all_classes();
        fb::media::set_assets_dir(FAREBOX_SOURCE_ASSETS);
        return true;
    }();
    (void)registered;
    fb::MemoryStore store;
    fb::Engine engine;
    engine.set_store(&store);
    engine.set_scene_source(std::make_unique<fb::JsonSceneSource>(FAREBOX_SOURCE_ASSETS));
    fb::menus::install_url_opener(engine, /*dry_run=*/true);
    if (!engine.load_scene("MainMenu")) {  // the harness is broken, not the game: say why
        const fb::Log::Entry* why = engine.log().first_error_since(0);
        std::fprintf(stderr, "fuzz_console: the main menu does not load: %s\n",
                     why ? why->text.c_str() : "?");
        std::abort();
    }
    fb::Console console(engine, store);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 64 && !console.finished(); ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!too_slow(line)) (void)console.execute(line);
        start = end + 1;
    }
    return 0;
}
