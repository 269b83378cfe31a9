// The offscreen GL renderer the frame benchmarks draw with: made once per benchmark program on
// SDL's offscreen driver, with one line naming the GL renderer and llvmpipe's thread count.
#pragma once

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "platform/window/offscreen_renderer.h"

namespace fb::bench {

/// The program's renderer, or nullptr (with a line saying why) when none can be made.
inline window::OffscreenRenderer* offscreen_renderer(const char* program) {
    static std::unique_ptr<window::OffscreenRenderer> r = [program] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        auto made = window::OffscreenRenderer::create(error);
        const char* threads = std::getenv("LP_NUM_THREADS");
        if (!made)
            std::cerr << program << ": " << error << "\n";
        else
            std::cerr << program << ": GL renderer " << made->gl_renderer()
                      << ", LP_NUM_THREADS=" << (threads ? threads : "default") << "\n";
        return made;
    }();
    return r.get();
}

}  // namespace fb::bench
