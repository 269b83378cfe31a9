// Describes the path follower class (PathFollower) in the global class registry. The app and
// the tests call it once at start.
#pragma once

namespace fb::pathfollow {

void register_pathfollow_classes();

}  // namespace fb::pathfollow
