// The software mixer: turns the scene's playing AudioSources into stereo samples, each source
// × its volume × the master listener volume, resampled to its pitch (linear interpolation). It
// follows every source's play position (kept by the source on real time) so the sound stays in
// step with the game. Owned by the audio output (the SDL side of sound); pure computation, so it
// is tested without a sound device.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"

namespace fb {
class Engine;
}
namespace fb::media {
class AudioSource;
}

namespace fb::window {

class AudioMixer {
  public:
    /// Mixes `frames` stereo frames (interleaved left, right) of what the scene's sources
    /// played since the last call. Sources that began since then start at the chunk's start.
    void mix(const Engine& engine, int frames, std::vector<float>& out);
    /// Sources being followed (playing, or finishing the last slice of a clip).
    std::size_t voices() const { return voices_.size(); }

  private:
    struct Voice {
        Weak<media::AudioSource> source;
        std::uint64_t serial = 0;
        std::uint64_t cursor = 0;  // output samples mixed since the source's play()
        double position = 0;       // where in the clip (samples), moving at the pitch
        bool seen = false;
    };
    std::unordered_map<const media::AudioSource*, Voice> voices_;
};

}  // namespace fb::window
