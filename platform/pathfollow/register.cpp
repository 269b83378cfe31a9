/*
 * Adds the PathFollower class to the global class registry under its own name.
 */
#include "platform/pathfollow/register.h"

#include "platform/core/registry.h"
#include "platform/pathfollow/path_follower.h"

namespace fb::pathfollow {

void register_pathfollow_classes() {
    ClassRegistry::global().add<PathFollower>("PathFollower");
}

}  // namespace fb::pathfollow
