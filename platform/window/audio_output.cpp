#include "platform/window/audio_output.h"

#include <cstdlib>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/media/audio_clip.h"
#include "platform/window/alsa_quiet.h"

namespace fb::window {

namespace {
constexpr double kLeadSeconds = 0.05;  // queued ahead of the device, against frame jitter
constexpr double kMaxQueuedSeconds = 0.25;
}  // namespace

bool AudioOutput::try_open(std::string& error) {
    silence_alsa_errors();  // a missing card is reported once, by us, below
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = media::AudioClip::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    return true;
}

AudioOutput::AudioOutput(Engine& engine) {
    std::string error;
    if (!try_open(error)) {
        // No sound card (a server, a container): play into SDL's dummy driver instead.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string second;
        if (try_open(second))
            engine.log().warning("no sound device (" + error + "): sound goes to the dummy driver");
        else
            engine.log().warning("no sound device (" + error + "), not even the dummy driver (" +
                                 second + "): the game is silent");
    }
    if (device_) {
        // Start with a short lead of silence so the first frames do not underrun.
        const int lead = static_cast<int>(kLeadSeconds * rate_);
        std::vector<float> silence(static_cast<std::size_t>(lead) * 2, 0.0f);
        SDL_QueueAudio(device_, silence.data(),
                       static_cast<Uint32>(silence.size() * sizeof(float)));
        SDL_PauseAudioDevice(device_, 0);
    }
}

AudioOutput::~AudioOutput() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioOutput::pump(const Engine& engine, double real_seconds) {
    if (!device_) return;
    // The sources advance on real time; mix exactly the frame's share of samples.
    owed_frames_ += real_seconds * rate_;
    const int frames = static_cast<int>(owed_frames_);
    owed_frames_ -= frames;
    mixer_.mix(engine, frames, buffer_);
    const double queued = SDL_GetQueuedAudioSize(device_) / (2.0 * sizeof(float)) / rate_;
    if (queued > kMaxQueuedSeconds) return;  // the device fell behind: drop rather than lag
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace fb::window
