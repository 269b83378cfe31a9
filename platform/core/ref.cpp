/*
 * Builds the messages for failed checks in Ref and SceneList and throws them as SceneConfigError;
 * a field that never had its name stamped is shown as "?".
 */
#include "platform/core/ref.h"

namespace fb::detail {

void throw_empty_ref(const char* field) {
    throw SceneConfigError(std::string("field \"") + (field ? field : "?") +
                           "\": the reference is empty or its object was destroyed");
}

void throw_bad_index(const char* field, long long index, std::size_t size) {
    throw SceneConfigError(std::string("field \"") + (field ? field : "?") + "\": index " +
                           std::to_string(index) + " is out of range (" + std::to_string(size) +
                           " entries)");
}

}  // namespace fb::detail
