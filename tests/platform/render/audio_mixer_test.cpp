// The mixer against the scene's sound sources: what it hears and how loud, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/register.h"
#include "platform/render/audio_mixer.h"

namespace fb::render {
namespace {

// Plays sources in a small engine and measures what the mixer writes for them. The fixture starts
// one looping source; each frame() steps the game a sixtieth of a second, then mixes the same
// length of sound into a shared buffer. The tests compare that buffer's peak or count its samples,
// and check that no voices remain once the sources end.
constexpr int kFrame = media::AudioClip::kRate / 60;

struct MixerTest : ::testing::Test {
    Engine engine;
    AudioMixer mixer;
    std::vector<float> out;
    media::AudioSource* source = nullptr;
    MixerTest() {
        media::register_media_classes();
        source = engine.create_object("Music").add_component<media::AudioSource>();
        source->clip = "music";
        source->loop = true;
        source->play();
    }
    /// One frame of the game, then its share of sound; returns the loudest sample.
    float frame() {
        engine.step(1.0 / 60);
        mixer.mix(engine, kFrame, out);
        float peak = 0;
        for (float x : out) peak = std::max(peak, std::abs(x));
        return peak;
    }
};

TEST_F(MixerTest, MixesWhatPlaysScaledBySourceAndListenerVolume) {
    frame();
    const float full = frame();
    ASSERT_GT(full, 0.05f);
    // Same point of the clip at half volume: play again from the start both times.
    source->play();
    // The first frame after each play() is thrown away, because `full` was also taken from the
    // second one.
    frame();
    const float again = frame();
    EXPECT_NEAR(again, full, 1e-5) << "a restart plays the clip from the start";
    source->play();
    source->volume = 0.5f;
    engine.set_listener_volume(0.5f);
    frame();
    // The two volumes multiply: 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(frame(), full * 0.25f, 1e-5);
}

TEST_F(MixerTest, MutedStoppedAndSilencedSourcesAreSilent) {
    frame();
    source->mute = true;
    EXPECT_EQ(frame(), 0.0f);
    source->mute = false;
    engine.set_listener_volume(0);
    EXPECT_EQ(frame(), 0.0f);
    engine.set_listener_volume(1);
    // No new play() is needed: muting left the loop running.
    EXPECT_GT(frame(), 0.0f);
    source->stop();
    EXPECT_EQ(frame(), 0.0f);
    EXPECT_EQ(mixer.voices(), 0u);
}

TEST_F(MixerTest, AOneShotPlaysToItsLastSampleThenFallsSilent) {
    // Stops the music so that only the click is counted.
    source->stop();
    auto* click = engine.create_object("Click").add_component<media::AudioSource>();
    click->clip = "click";
    click->play();
    const auto length = media::ClipLibrary::shared().get("click")->samples.size();
    std::size_t heard = 0;
    for (int i = 0; i < 20; ++i) {
        frame();
        // The buffer holds two floats per moment and the clip one, hence the half.
        heard += static_cast<std::size_t>(
            std::count_if(out.begin(), out.end(), [](float x) { return x != 0; }) / 2);
    }
    EXPECT_FALSE(click->is_playing());
    // Zero-valued samples inside the clip are not counted as heard, hence the 2% slack.
    EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(length), length * 0.02)
        << "the whole clip, once, including the slice of the frame it ran out in";
    EXPECT_EQ(mixer.voices(), 0u);
}

}  // namespace
}  // namespace fb::render
