// The console's ad commands: `ads` (requests, ad objects, what is on screen, the overlay),
// `ads-set` (the local ads service's fill, latency, failure and consent), `ad close` and
// `ad watch`. Added by the headless session to its console.
#pragma once

namespace fb {
class Console;
void add_ads_commands(Console& console);
}  // namespace fb
