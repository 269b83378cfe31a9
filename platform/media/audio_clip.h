// Audio clips: mono sample data at one rate, synthesised in code ("click", "music", "engine",
// "ambience") or read from a WAV file of assets/audio. The shared library makes each clip once,
// on first use, and keeps it for the process; clips never change after they are made.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fb::media {

struct AudioClip {
    static constexpr int kRate = 44100;
    std::string name;
    std::vector<float> samples;  ///< mono, in [-1, 1], at kRate
    double length_seconds() const { return static_cast<double>(samples.size()) / kRate; }
};

/// Reads a PCM WAV file (8, 16 or 32-bit integer, or 32-bit float; any channel count or rate),
/// mixing it down to mono at AudioClip::kRate. Returns false with `error` set when it cannot.
bool read_wav(const std::string& bytes, AudioClip& out, std::string& error);

class ClipLibrary {
  public:
    static ClipLibrary& shared();
    /// The clip of a built-in name or a file of assets/audio ("horn" or "horn.wav"); nullptr
    /// with `error` set when there is none.
    const AudioClip* get(std::string_view name, std::string* error = nullptr);

  private:
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace fb::media
