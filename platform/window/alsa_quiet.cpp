#include "platform/window/alsa_quiet.h"

#include <alsa/asoundlib.h>

namespace fb::window {

namespace {
// alsa-lib's handler type is variadic; this one drops every message.
void ignore(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void silence_alsa_errors() {
    snd_lib_error_set_handler(&ignore);
}

}  // namespace fb::window
