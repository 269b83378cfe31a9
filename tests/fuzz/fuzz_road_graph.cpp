// A road graph file (assets/roads) of arbitrary bytes, parsed and, when it parses, asked for the
// shortest way between its first and last nodes and for the road nearest a point.
#include <cstdint>
#include <string>

#include "platform/minimap/road_graph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto graph = fb::minimap::RoadGraph::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "roads.json", error);
    if (!graph || graph->nodes().empty() || graph->nodes().size() > 2000) return 0;
    const fb::Vec3 from = graph->nodes().front().position;
    const fb::Vec3 to = graph->nodes().back().position;
    (void)fb::minimap::path_length(graph->shortest_path(from, to));
    (void)graph->nearest({from.x + 3, from.y, from.z - 2});
    return 0;
}
