/*
 * Turns keyframes into poses and holds the process-wide store of clips. Clip::apply samples its
 * curves at one time and writes the results to the root or a child found by path. ClipLibrary owns
 * clips and controllers by name.
 */
#include "platform/anim/clip.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/media/assets.h"
#include "platform/ui/widgets.h"

namespace fb::anim {

Vec3 Curve::sample(float time) const {
    if (keys.empty()) return {0, 0, 0};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time. The early returns above rule out both ends, so next - 1
    // and next exist.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    // With keys at 0 and 2 and time 0.5, f is 0.25, a quarter of the way between their values.
    const float f = span > 0 ? (time - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * f;
}

void Clip::apply(GameObject& root, float time) const {
    for (const auto& curve : curves) {
        GameObject* target = curve.path.empty() ? &root : root.find_path(curve.path);
        if (!target) continue;
        const Vec3 v = curve.sample(time);
        auto& t = target->transform();
        switch (curve.property) {
            case Property::Position:
                t.set_local_position(v);
                break;
            case Property::Euler:
                t.set_local_euler_angles(v);
                break;
            case Property::Scale:
                t.set_local_scale(v);
                break;
            case Property::AnchoredPosition:
                // An object without a RectTransform is left as it is; z is ignored.
                if (auto* rt = target->get_component<ui::RectTransform>())
                    rt->anchoredPosition = Vec2(v.x, v.y);
                break;
        }
    }
}

ClipLibrary& ClipLibrary::global() {
    static ClipLibrary library;
    return library;
}

void ClipLibrary::set_directory(std::filesystem::path dir) {
    dir_ = std::move(dir);
}

std::filesystem::path ClipLibrary::directory() const {
    return dir_.empty() ? media::assets_dir() / "anim" : dir_;
}

void ClipLibrary::add(Clip clip) {
    // Copied first, because the move below takes the clip's own name with it.
    std::string name = clip.name;
    clips_[name] = std::make_unique<Clip>(std::move(clip));
}

void ClipLibrary::clear() {
    clips_.clear();
    controllers_.clear();
}

}  // namespace fb::anim
