// Animation: plays named clips on its object, one at a time, in game time. A component of scene
// objects, created by the scene loader; the clips it may play are listed in the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fb::anim {

struct Clip;

/// One call of Play that started a clip: which clip, in which engine frame.
struct PlayRecord {
    std::string clip;
    std::uint64_t frame = 0;
    bool operator==(const PlayRecord&) const = default;
};

class Animation : public Component {
  public:
    SceneList<std::string> clips;  ///< the clips this object has
    std::string clip;              ///< default clip ("" for the first of `clips`)
    bool playAutomatically = false;

    /// Starts clip `name` from its beginning, replacing whatever played. A name this object does
    /// not list, or a clip that cannot be loaded, logs an error naming the clip and the object,
    /// plays nothing and returns false.
    bool Play(const std::string& name);
    /// Plays the default clip.
    bool Play();
    void Stop();
    bool IsPlaying(const std::string& name) const { return playing_ && current_ == name; }
    bool isPlaying() const { return playing_; }
    /// The clip playing now, or "" when none.
    std::string playing_clip() const { return playing_ ? current_ : std::string(); }
    /// Seconds into the clip playing now.
    float time() const { return time_; }
    /// Every successful Play, oldest first (the last 64).
    const std::vector<PlayRecord>& plays() const { return plays_; }

    bool ticks() const override { return true; }
    void start() override;
    void late_update() override;
    static void describe(ClassBuilder<Animation>& c);

  private:
    void PlayOp(std::string name) { Play(name); }
    const Clip* data_ = nullptr;
    std::string current_;
    bool playing_ = false;
    bool fresh_ = false;  // started this frame: pose at 0 before advancing
    float time_ = 0;
    std::vector<PlayRecord> plays_;
};

}  // namespace fb::anim
