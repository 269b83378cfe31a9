// Main of every test program: fixes the environment the tests rely on (no sound device, no X
// server, shader cache and frame output inside the build folder) unless the caller set it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string build = FB_TEST_BUILD_DIR;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_SHADER_CACHE_DIR", (build + "/mesa-cache").c_str(), 0);
    setenv("FAREBOX_TEST_OUTPUT", (build + "/test-output").c_str(), 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
