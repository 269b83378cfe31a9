// Sound output through SDL: opens the default sound device (or, when none opens, SDL's dummy
// driver, with one log line) and queues the mixer's samples once per frame. Owned by the game
// window for the life of its frame loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/audio_mixer.h"

namespace fb {
class Engine;
}

namespace fb::window {

class AudioOutput {
  public:
    /// Opens a device; never fails outright (without any device it stays silent, logged).
    explicit AudioOutput(Engine& engine);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    /// Mixes and queues the sound of a frame of `real_seconds`.
    void pump(const Engine& engine, double real_seconds);
    /// The SDL audio driver in use ("pulseaudio", "alsa", "dummy"), or "" with none.
    const std::string& driver() const { return driver_; }
    bool open() const { return device_ != 0; }

  private:
    bool try_open(std::string& error);
    unsigned device_ = 0;
    int rate_ = 44100;
    std::string driver_;
    AudioMixer mixer_;
    std::vector<float> buffer_;
    double owed_frames_ = 0;
};

}  // namespace fb::window
