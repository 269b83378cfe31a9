/*
 * Turns the links entries into operations that carry only an index; running one looks that index
 * up in the current links and opens the address built from it.
 */
#include "menus/cross_promotion.h"

#include "menus/links_config.h"
#include "platform/core/engine.h"

namespace fb {

void CrossPromotion::open_entry(std::size_t index) {
    const auto& l = menus::links();
    engine().open_url(l.app_details_url(l.cross_promotion.at(index).package_id));
}

void CrossPromotion::describe_entries(ClassInfo& info) {
    const auto& entries = menus::links().cross_promotion;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A name already described keeps its first operation, so describing twice adds nothing.
        if (info.find_op(entries[i].operation)) continue;
        info.ops.push_back({entries[i].operation, ArgKind::None, [i](LiveObject& o, const Value&) {
                                static_cast<CrossPromotion&>(o).open_entry(i);
                            }});
    }
}

}  // namespace fb
