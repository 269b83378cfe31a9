/*
 * Plays one clip at a time by advancing a clock in late_update and posing the object at that time.
 * The Play overloads meet in the named one, which checks the object's own list before asking
 * ClipLibrary for the clip. Playback state changes only once both checks pass, so a failed Play
 * leaves a running clip going.
 */
#include "platform/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/clip.h"
#include "platform/core/engine.h"

namespace fb::anim {

void Animation::describe(ClassBuilder<Animation>& c) {
    c.field("clips", &Animation::clips);
    c.field("clip", &Animation::clip);
    c.field("playAutomatically", &Animation::playAutomatically);
    c.op("Play", &Animation::PlayOp);
    c.op("Stop", &Animation::Stop);
}

bool Animation::Play() {
    if (!clip.empty()) return Play(clip);
    if (clips.empty()) {
        engine().log().error("Animation on " + game_object().path() + ": no clip to play");
        return false;
    }
    return Play(clips.items().front());
}

bool Animation::Play(const std::string& name) {
    const auto& listed = clips.items();
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
        engine().log().error("Animation on " + game_object().path() + ": no clip \"" + name +
                             "\" in its list");
        return false;
    }
    std::string error;
    const Clip* found = ClipLibrary::global().find(name, error);
    if (!found) {
        engine().log().error("Animation on " + game_object().path() + ": " + error);
        return false;
    }
    data_ = found;
    current_ = name;
    playing_ = true;
    fresh_ = true;
    time_ = 0;
    plays_.push_back({name, engine().frame_count()});
    if (plays_.size() > 64) plays_.erase(plays_.begin());
    return true;
}

void Animation::Stop() {
    // The clip and its time stay set; late_update just stops posing, so the object keeps its
    // current pose.
    playing_ = false;
}

void Animation::start() {
    if (playAutomatically) Play();
}

void Animation::late_update() {
    if (!playing_ || !data_) return;
    if (fresh_)
        fresh_ = false;
    else
        time_ += engine().delta_time();
    float t = time_;
    if (time_ >= data_->length) {
        // A loop keeps the remainder: length 2 and time 2.3 continue at 0.3. The length test keeps
        // fmod from dividing by zero, which would give NaN.
        if (data_->loop && data_->length > 0) {
            t = time_ = std::fmod(time_, data_->length);
        } else {
            t = data_->length;
            playing_ = false;  // holds the last pose
        }
    }
    data_->apply(game_object(), t);
}

}  // namespace fb::anim
