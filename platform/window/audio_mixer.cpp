/*
 * Each call to mix walks the engine's objects for audio sources with a loaded clip and adds the
 * next stretch of each to one shared buffer. Between calls, voices_ remembers how many output
 * samples a source has had and where in its clip it stands. The source's own clock sets a target
 * and the cursor chases it, so a late call skips ahead and an early one mixes less. Voices not
 * marked seen by the end of a call are dropped, and the finished sum is clamped.
 */
#include "platform/window/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"

namespace fb::window {

void AudioMixer::mix(const Engine& engine, int frames, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    // With no frames due, the voices stay as they are and carry on from the same positions at the
    // next call.
    if (frames <= 0) return;
    for (auto& [key, voice] : voices_) voice.seen = false;

    const float master = engine.listener_volume();
    engine.visit_all([&](GameObject& o) {
        for (const auto& component : o.components()) {
            auto* s = dynamic_cast<media::AudioSource*>(component.get());
            if (!s) continue;
            const media::AudioClip* clip = s->loaded_clip();
            if (!clip || clip->samples.empty()) continue;
            auto it = voices_.find(s);
            // The new object's serial could equal the old one's, and the old clip position would
            // then carry over to it.
            if (it != voices_.end() && !it->second.source) {  // a dead source's address reused
                voices_.erase(it);
                it = voices_.end();
            }
            if (it == voices_.end() || it->second.serial != s->play_serial()) {
                // Not yet followed, restarted or cut. A clip that ran out keeps its serial (and
                // has its last slice mixed); a stop() changes it, so a stopped one ends here.
                if (!s->is_playing()) continue;
                it = voices_
                         .insert_or_assign(
                             s, Voice{Weak<media::AudioSource>(s), s->play_serial(), 0, 0.0, false})
                         .first;
            }
            Voice& v = it->second;
            v.seen = true;
            const std::size_t length = clip->samples.size();
            const double pitch = s->effective_pitch();
            const auto target =
                static_cast<std::uint64_t>(s->played_seconds() * media::AudioClip::kRate);
            // Far behind (a long frame): skip ahead rather than play old sound late.
            if (target > v.cursor + static_cast<std::uint64_t>(frames)) {
                // With the cursor at 1000, a target of 5000 and 735 frames, 3265 samples are
                // skipped: the cursor moves to 4265 and the last 735 are mixed.
                const auto skipped = target - static_cast<std::uint64_t>(frames) - v.cursor;
                v.position += static_cast<double>(skipped) * pitch;
                v.cursor += skipped;
            }
            // The inner min keeps the unsigned subtraction from wrapping when the target lies
            // behind the cursor; n is then 0.
            const int n = static_cast<int>(std::min<std::uint64_t>(
                target - std::min(target, v.cursor), static_cast<std::uint64_t>(frames)));
            const float gain = s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f) * master;
            const auto len = static_cast<double>(length);
            for (int i = 0; i < n; ++i) {
                if (!s->loop && v.position >= len) break;
                if (s->loop && v.position >= len) v.position = std::fmod(v.position, len);
                const auto at = static_cast<std::size_t>(v.position);
                const auto frac = static_cast<float>(v.position - static_cast<double>(at));
                // At the last sample a loop blends into its first one, while a one-shot holds its
                // last value.
                const std::size_t next = at + 1 < length ? at + 1 : (s->loop ? 0 : at);
                const float sample =
                    (clip->samples[at] + (clip->samples[next] - clip->samples[at]) * frac) * gain;
                out[static_cast<std::size_t>(i) * 2] += sample;
                out[static_cast<std::size_t>(i) * 2 + 1] += sample;
                v.position += pitch;
            }
            v.cursor += static_cast<std::uint64_t>(n);
            if (!s->loop && v.position >= len && !s->is_playing()) v.seen = false;  // done
        }
    });
    for (auto it = voices_.begin(); it != voices_.end();)
        it = it->second.seen ? std::next(it) : voices_.erase(it);
    for (float& x : out) x = std::clamp(x, -1.0f, 1.0f);
}

}  // namespace fb::window
