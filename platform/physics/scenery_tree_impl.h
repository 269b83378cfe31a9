// The top-down rebuild of the static scenery's box tree, kept for the process. Rebuilding the
// tree of a city's few thousand pieces is most of what the physics world pays at a scene load,
// and every level loads the same city: the first rebuild of a set of leaves is recorded, and the
// same leaves (in the same order, with the same boxes and child numbers) later get the recorded
// shape laid over them, node for node the tree Bullet's rebuild makes. Main thread or not, one
// tree at a time per call; the record is shared under a lock.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

namespace fb::physics {

/// Same effect as `tree.optimizeTopDown()`, reusing an earlier rebuild of the same leaves.
void optimize_top_down_kept(btDbvt& tree);

}  // namespace fb::physics
