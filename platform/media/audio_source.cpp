/*
 * Tracks what a sound source is doing without producing any sound itself. Starting it loads the
 * clip and resets two clocks, which each update then advances: one in real time, the other in clip
 * time scaled by the pitch. A serial number marks starts and cuts for the mixer.
 */
#include "platform/media/audio_source.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/audio_clip.h"

namespace fb::media {

void AudioSource::load_clip() {
    // A failed lookup leaves the pointer null, so the next play() tries again. As only play()
    // calls this, a changed clip name has no effect on a sound already playing.
    if (clip_data_ && loaded_name_ == clip) return;
    loaded_name_ = clip;
    std::string error;
    clip_data_ = ClipLibrary::shared().get(clip, &error);
    if (!clip_data_) engine().log().error(game_object().path() + ": AudioSource: " + error);
}

void AudioSource::play() {
    load_clip();
    if (!clip_data_) return;
    playing_ = true;
    played_ = 0;
    clip_played_ = 0;
    ++serial_;
}

void AudioSource::stop() {
    // A stopped sound is cut at once; only a clip that ran out has its last slice mixed.
    if (playing_) ++serial_;
    playing_ = false;
}

float AudioSource::effective_pitch() const {
    if (!std::isfinite(pitch) || pitch <= 0) return 0;
    return std::min(pitch, kMaxPitch);
}

double AudioSource::time() const {
    if (!clip_data_) return 0;
    const double length = clip_data_->length_seconds();
    if (length <= 0) return 0;
    // After 3 s at pitch 2, a 4 s clip has advanced 6 s: looping it reads 2, otherwise 4.
    return loop ? std::fmod(clip_played_, length) : std::min(clip_played_, length);
}

void AudioSource::on_enable() {
    if (playOnAwake) play();
}

void AudioSource::update() {
    if (!playing_) return;
    // Sound runs on real time: a paused game still plays its music.
    played_ += engine().unscaled_delta_time();
    clip_played_ += engine().unscaled_delta_time() * static_cast<double>(effective_pitch());
    // A natural end leaves the serial unchanged, unlike stop(). At pitch 0 the clip clock stands
    // still, so this end is not reached.
    if (!loop && clip_data_ && clip_played_ >= clip_data_->length_seconds()) playing_ = false;
}

void AudioSource::on_disable() {
    stop();
}

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip);
    c.field("volume", &AudioSource::volume);
    c.field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.field("mute", &AudioSource::mute);
    c.field("pitch", &AudioSource::pitch);
    c.op("Play", &AudioSource::play);
    c.op("Stop", &AudioSource::stop);
}

}  // namespace fb::media
