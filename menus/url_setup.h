// Installs the engine's address opener with the links file's store addresses allowed. The app
// calls it once at start, after the engine is made.
#pragma once

namespace fb {
class Engine;
}

namespace fb::menus {

/// With `dry_run` (headless runs) an accepted address is only logged, never opened. Throws
/// ConfigError when the links file is bad.
void install_url_opener(Engine& engine, bool dry_run);

}  // namespace fb::menus
