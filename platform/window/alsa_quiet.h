// Keeps the ALSA library's own error lines off standard error. Without a sound card, opening
// SDL's ALSA output makes alsa-lib print eight lines of its configuration search at every start;
// the game already reports the missing device once in its own log. Call before opening audio.
#pragma once

namespace fb::window {

/// Installs a silent error handler in alsa-lib (the one SDL loads); harmless to call again.
void silence_alsa_errors();

}  // namespace fb::window
