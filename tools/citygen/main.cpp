// citygen: writes the city of the gameplay scene from the road graph.
//   citygen [--assets DIR] [--colliders] [--check]
// Reads DIR/roads/city.json and writes DIR/templates/city.json and the city's textures;
// --check writes nothing and exits 1 when a file differs from what it would write.
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/media/assets.h"
#include "tools/citygen/city_generator.h"

int main(int argc, char** argv) {
    std::filesystem::path assets = FAREBOX_SOURCE_ASSETS;
    fb::citygen::Options options;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--assets") && i + 1 < argc) {
            assets = argv[++i];
        } else if (!std::strcmp(argv[i], "--colliders")) {
            options.colliders = true;
        } else if (!std::strcmp(argv[i], "--check")) {
            check = true;
        } else {
            std::cerr << "usage: citygen [--assets DIR] [--colliders] [--check]\n";
            return 2;
        }
    }
    fb::media::set_assets_dir(assets);
    std::string error;
    const auto graph = fb::minimap::RoadGraph::load("city", error);
    if (!graph) {
        std::cerr << "citygen: " << error << '\n';
        return 2;
    }
    const fb::citygen::City city = fb::citygen::generate_city(*graph, options);
    int stale = 0;
    for (const auto& [path, bytes] : city.files) {
        const auto file = assets / path;
        if (check) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream have;
            have << in.rdbuf();
            if (!in || have.str() != bytes) {
                std::cerr << "citygen: " << file.string() << " is not up to date\n";
                ++stale;
            }
            continue;
        }
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    if (!check)
        std::cout << "citygen: wrote " << city.files.size() << " files, " << city.solids.size()
                  << " solid footprints\n";
    return stale ? 1 : 0;
}
