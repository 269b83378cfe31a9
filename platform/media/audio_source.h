// AudioSource: plays one clip (a built-in sound or a WAV of assets/audio) while its object is
// active and the component enabled. A component created by the scene loader. The model tracks
// the playing state and the play position (real time); the window layer's mixer reads it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace fb::media {

struct AudioClip;

class AudioSource : public Component {
  public:
    std::string clip;  ///< "click", "music", "engine", "ambience", or a file of assets/audio
    float volume = 1;  ///< 0..1
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    /// Playback speed: 2 plays an octave up in half the time; 0 (or less) is silence. The mixer
    /// resamples; at most kMaxPitch.
    float pitch = 1;
    static constexpr float kMaxPitch = 4;

    /// Plays from the start (again, if it was playing). An unknown clip logs an error.
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    /// The pitch the mixer plays at: `pitch` clamped to [0, kMaxPitch], 0 when not a number.
    float effective_pitch() const;
    /// Seconds into the clip (wraps while looping); it moves at the pitch.
    double time() const;
    /// Changes on every play() and stop(), so a mixer can tell a restart or a cut from a sound
    /// that goes on (or just ran to its end).
    std::uint64_t play_serial() const { return serial_; }
    /// Seconds of real time played since the last play().
    double played_seconds() const { return played_; }
    /// The loaded clip, or nullptr when none is set or it cannot be found.
    const AudioClip* loaded_clip() const { return clip_data_; }

    bool ticks() const override { return true; }
    void on_enable() override;
    void update() override;
    void on_disable() override;

    static void describe(ClassBuilder<AudioSource>& c);

  private:
    void load_clip();
    const AudioClip* clip_data_ = nullptr;
    std::string loaded_name_;
    bool playing_ = false;
    double played_ = 0;
    double clip_played_ = 0;  // seconds of the clip itself, which run at the pitch
    std::uint64_t serial_ = 0;
};

}  // namespace fb::media
