/*
 * Produces mono float samples at one fixed rate, either from small synthesisers or by decoding a
 * WAV file held in memory. The library looks in its cache first, then among the built-in names,
 * and last on disk, and stores only clips that were made successfully. Decoding goes in stages:
 * find the chunks, check the format, average the channels into one, then resample. The
 * synthesisers use no outside input, so each run makes the same sound.
 */
#include "platform/media/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/media/assets.h"

namespace fb::media {

namespace {

constexpr double kTau = 6.283185307179586;

std::vector<float> synth_click() {
    // A short, bright tick: a decaying 1.4 kHz tone.
    std::vector<float> s(AudioClip::kRate * 6 / 100);
    // The buffer holds 2646 samples, 60 ms. By its end the decay has reached exp(-4.2), about
    // 0.015, so the tick stops almost silent rather than being cut off.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / AudioClip::kRate;
        s[i] = static_cast<float>(0.6 * std::sin(kTau * 1400 * t) * std::exp(-t * 70));
    }
    return s;
}

std::vector<float> synth_music() {
    // Eight seconds of a gentle arpeggio over four chords; loops seamlessly.
    const double chords[4][3] = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    const int n = AudioClip::kRate * 8;
    std::vector<float> s(n);
    const double note = 0.25;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / AudioClip::kRate;
        // The 32 quarter-second steps give each chord 8, the last four an octave higher. At t =
        // 3.3 the step is 13: chord 13 / 8 = 1, tone 13 % 3 = 1, and 13 % 8 = 5 doubles 261.6 Hz
        // to 523.2 Hz.
        const int step = static_cast<int>(t / note);
        const double in_note = t - step * note;
        const double* chord = chords[(step / 8) % 4];
        const double f = chord[step % 3] * ((step % 8) >= 4 ? 2 : 1);
        const double env = std::exp(-in_note * 9);
        // Holds the chord's first tone an octave down. With the note's peak of 0.25 the sum stays
        // within 0.37, so nothing clips.
        const double bass = 0.12 * std::sin(kTau * chord[0] / 2 * t);
        s[i] = static_cast<float>(0.25 * env * std::sin(kTau * f * t) + bass);
    }
    return s;
}

std::vector<float> synth_engine() {
    // One second of a low diesel rumble: a 50 Hz sawtooth with its harmonics softened.
    const int n = AudioClip::kRate;
    std::vector<float> s(n);
    double lp = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / AudioClip::kRate;
        // Subtracting the nearest whole number leaves -0.5 to 0.5, doubled to span -1 to 1: t =
        // 0.005 gives 0.5 and t = 0.015 gives -0.5. The wave and the 100 Hz tone fit whole cycles
        // into the second, so their phases meet at the loop.
        const double saw = 2 * (t * 50 - std::floor(t * 50 + 0.5));
        // A one-pole low-pass filter: each sample moves 8 % of the way to the sawtooth, which
        // rounds off its sharp edge.
        lp += (saw - lp) * 0.08;
        s[i] = static_cast<float>(0.5 * lp + 0.1 * std::sin(kTau * 100 * t));
    }
    return s;
}

std::vector<float> synth_ambience() {
    // Four seconds of soft city noise, faded at both ends so the loop joins smoothly.
    const int n = AudioClip::kRate * 4;
    std::vector<float> s(n);
    std::uint32_t seed = 12345;
    double lp = 0;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run. The
        // upper 24 bits are then scaled to the range from -1 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        const double white = static_cast<double>(seed >> 8) / (1u << 24) * 2 - 1;
        lp += (white - lp) * 0.05;
        // Rises from 0 to 1 over 2000 samples, about 45 ms, and falls the same way, so the first
        // and last samples are both 0.
        const double edge = std::min(1.0, std::min(i, n - 1 - i) / 2000.0);
        s[i] = static_cast<float>(0.35 * lp * edge);
    }
    return s;
}

struct Builtin {
    std::string_view name;
    std::vector<float> (*make)();
};
constexpr Builtin kBuiltins[] = {{"click", synth_click},
                                 {"music", synth_music},
                                 {"engine", synth_engine},
                                 {"ambience", synth_ambience}};

// Copies the bytes because a chunk may start at an address not aligned for the type. The value
// takes the host's byte order, which must be little-endian to match WAV. The caller makes sure
// that four bytes are there.
std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t u16(const std::string& b, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

}  // namespace

bool read_wav(const std::string& b, AudioClip& out, std::string& error) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::size_t data_at = 0, data_size = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = u32(b, at + 4);
        // Written as a subtraction so that a huge size cannot overflow a sum; the loop condition
        // guarantees that the right side is not negative.
        if (size > b.size() - at - 8) {
            error = "chunk runs past the end of the file";
            return false;
        }
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16) {
            format = u16(b, at + 8);
            channels = u16(b, at + 10);
            rate = static_cast<int>(u32(b, at + 12));
            bits = u16(b, at + 22);
            // The real format code is in the first two bytes of the sub-format field, 24 bytes
            // into the chunk's body, hence the minimum size of 26.
            if (format == 0xFFFE && size >= 26) format = u16(b, at + 32);  // extensible
        } else if (b.compare(at, 4, "data") == 0) {
            data_at = at + 8;
            data_size = size;
        }
        // Chunks are padded to an even length: a body of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) {
        error = "unsupported WAV encoding (format " + std::to_string(format) + ", " +
                std::to_string(bits) + " bits)";
        return false;
    }
    // A data offset of 0 means that no such chunk was found, as a real one starts at byte 20 or
    // later. This test also keeps the divisions by the channel count below from dividing by zero.
    if (channels < 1 || rate < 1000 || rate > 384000 || data_at == 0) {
        error = "WAV file without a usable format or data chunk";
        return false;
    }
    const std::size_t bytes_per = static_cast<std::size_t>(bits / 8);
    // Rounds down, dropping an incomplete last frame: 1001 bytes of 16-bit stereo make 250 frames.
    const std::size_t frames = data_size / (bytes_per * channels);
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const std::size_t at = data_at + (f * channels + c) * bytes_per;
            // 8-bit samples are unsigned with silence at 128, unlike the wider integer formats,
            // which are signed.
            if (bits == 8)
                sum += (static_cast<unsigned char>(b[at]) - 128) / 128.0;
            else if (bits == 16)
                sum += static_cast<std::int16_t>(u16(b, at)) / 32768.0;
            else if (flt) {
                float v;
                std::memcpy(&v, b.data() + at, 4);
                sum += v;
            } else
                sum += static_cast<std::int32_t>(u32(b, at)) / 2147483648.0;
        }
        mono[f] = static_cast<float>(sum / channels);
    }
    // Linear resampling to the mixer's rate.
    const double ratio = static_cast<double>(rate) / AudioClip::kRate;
    // A 22050 Hz file has ratio 0.5, so 100 frames become 200 samples, and sample 3 lies at 1.5,
    // halfway between frames 1 and 2. Near the end the second index is held at the last frame.
    // With no frames the loop does not run, so frames - 1 cannot wrap.
    const std::size_t n = frames == 0 ? 0 : static_cast<std::size_t>(frames / ratio);
    out.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double src = i * ratio;
        const std::size_t i0 = static_cast<std::size_t>(src);
        const std::size_t i1 = std::min(i0 + 1, frames - 1);
        const double t = src - i0;
        out.samples[i] = static_cast<float>(mono[i0] * (1 - t) + mono[i1] * t);
    }
    return true;
}

ClipLibrary& ClipLibrary::shared() {
    static ClipLibrary library;
    return library;
}

const AudioClip* ClipLibrary::get(std::string_view name, std::string* error) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::string(name);
    const auto builtin = std::find_if(std::begin(kBuiltins), std::end(kBuiltins),
                                      [&](const Builtin& b) { return b.name == name; });
    // Built-in names win over files: "click" is synthesised, while "click.wav" is looked up on
    // disk.
    if (builtin != std::end(kBuiltins)) {
        clip->samples = builtin->make();
    } else {
        const auto path = asset_file("audio", name, ".wav");
        std::string bytes;
        if (name.empty() || !read_file(path, bytes)) {
            if (error)
                *error = "no audio clip \"" + std::string(name) + "\" (built-in or " +
                         path.string() + ")";
            return nullptr;
        }
        std::string why;
        if (!read_wav(bytes, *clip, why)) {
            if (error) *error = path.string() + ": " + why;
            return nullptr;
        }
    }
    // Entries are not removed and each clip has its own allocation, so returned pointers stay
    // valid as the map grows. Failures return earlier and are not stored, so a later call tries
    // the file again.
    return clips_.emplace(std::string(name), std::move(clip)).first->second.get();
}

}  // namespace fb::media
