/*
 * Maps the variant's index to a word, so the cases must keep the order of its declared
 * alternatives.
 */
#include "platform/core/value.h"

namespace fb {

const char* Value::kind_name() const {
    switch (v.index()) {
        case 0:
            return "null";
        case 1:
            return "boolean";
        case 2:
            return "number";
        case 3:
            return "text";
        case 4:
            return "vector";
        case 5:
            return "object reference";
        case 6:
            return "component reference";
        case 7:
            return "array";
    }
    // Reached only by a valueless variant, whose index is variant_npos.
    return "value";
}

}  // namespace fb
