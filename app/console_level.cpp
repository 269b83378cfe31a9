/*
 * Adds the play command, which picks a level and optionally a bus, then loads the game scene. The
 * choice travels through shared state, LevelSelection::Levelno and the key-value store, so both
 * are written before the load.
 */
#include "app/console_level.h"

#include <stdexcept>
#include <string>

#include "app/console.h"
#include "menus/level_selection.h"
#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/saved_keys.h"

namespace fb {

namespace {
// Requires the whole word to be used: for "2.5" stoi reads 2 and stops after 1 of 3 characters, so
// the word is refused.
int whole_number(const std::string& word, int lo, int hi, const char* what) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != word.size() || n < lo || n > hi)
        throw std::invalid_argument(std::string(what) + " must be a whole number from " +
                                    std::to_string(lo) + " to " + std::to_string(hi) +
                                    ", got \"" + word + "\"");
    return n;
}
}  // namespace

void add_level_commands(Console& console) {
    console.add_command(
        "play", "play LEVEL [BUS]", [&console](const std::vector<std::string>& words) {
            if (words.empty() || words.size() > 2)
                throw std::invalid_argument("play takes LEVEL (0 to 9) and an optional BUS");
            const int level = whole_number(words[0], 0, 9, "LEVEL");
            // Without BUS the stored bus stays as it was. A bad BUS throws before set_int runs,
            // and before the level is changed.
            if (words.size() == 2)
                console.store().set_int(state::kCurrentPlayer,
                                        whole_number(words[1], 0, 2, "BUS"));
            LevelSelection::Levelno = level;
            if (!console.engine().load_scene("Gamescene"))
                throw std::runtime_error("cannot load scene \"Gamescene\"");
            // The bus is read back from the store, so the answer names it even when the command
            // left it out.
            return std::string("{\"level\":") + std::to_string(level) + ",\"bus\":" +
                   std::to_string(console.store().get_int(state::kCurrentPlayer)) + "}";
        });
}

}  // namespace fb
