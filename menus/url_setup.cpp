/*
 * Picks how an accepted address is launched, by a real process or by a log line, and installs that
 * with the links file's policy.
 */
#include "menus/url_setup.h"

#include "menus/links_config.h"
#include "platform/core/engine.h"
#include "platform/os/url_opener.h"

namespace fb::menus {

void install_url_opener(Engine& engine, bool dry_run) {
    os::Spawner spawner = os::posix_spawner();
    if (dry_run) {
        // The spawner keeps this pointer, so it must not outlive the engine's log.
        Log* log = &engine.log();
        spawner = [log](const std::vector<std::string>& argv, std::string&) {
            log->debug("would run " + argv.at(0) + " " + argv.at(1));
            return true;
        };
    }
    os::install_url_opener(engine, links().url_policy(), std::move(spawner));
}

}  // namespace fb::menus
