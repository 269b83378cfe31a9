// CrossPromotion: the panel of buttons that open the store pages of the maker's other games.
// No state; its operations are the entries of the links file, described when the menu classes
// are registered. Created and destroyed with its object.
#pragma once

#include <cstddef>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb {

class CrossPromotion : public Component {
  public:
    /// Opens the store page of cross-promotion entry `index` of the links file.
    void open_entry(std::size_t index);
    /// Adds one operation per entry of the current links file to the class description.
    static void describe_entries(ClassInfo& info);
};

}  // namespace fb
