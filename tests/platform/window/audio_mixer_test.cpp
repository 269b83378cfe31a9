// The mixer against the scene's sound sources: what it hears and how loud, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/register.h"
#include "platform/window/audio_mixer.h"

namespace fb::window {
namespace {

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
    frame();
    const float again = frame();
    EXPECT_NEAR(again, full, 1e-5) << "a restart plays the clip from the start";
    source->play();
    source->volume = 0.5f;
    engine.set_listener_volume(0.5f);
    frame();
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
    EXPECT_GT(frame(), 0.0f);
    source->stop();
    EXPECT_EQ(frame(), 0.0f);
    EXPECT_EQ(mixer.voices(), 0u);
}

TEST_F(MixerTest, AOneShotPlaysToItsLastSampleThenFallsSilent) {
    source->stop();
    auto* click = engine.create_object("Click").add_component<media::AudioSource>();
    click->clip = "click";
    click->play();
    const auto length = media::ClipLibrary::shared().get("click")->samples.size();
    std::size_t heard = 0;
    for (int i = 0; i < 20; ++i) {
        frame();
        heard += static_cast<std::size_t>(
            std::count_if(out.begin(), out.end(), [](float x) { return x != 0; }) / 2);
    }
    EXPECT_FALSE(click->is_playing());
    EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(length), length * 0.02)
        << "the whole clip, once, including the slice of the frame it ran out in";
    EXPECT_EQ(mixer.voices(), 0u);
}

// Pitch is playback speed: the mixer resamples, so a one-shot at pitch 2 is heard for half as
// many output samples, and its clip time runs twice as fast.
TEST_F(MixerTest, PitchResamplesAOneShotToItsSpeed) {
    source->stop();
    const auto length = media::ClipLibrary::shared().get("click")->samples.size();
    struct Case {
        float pitch;
        double share;  // of the clip's own length that is heard
    };
    for (const Case c : {Case{1.0f, 1.0}, Case{2.0f, 0.5}, Case{0.5f, 2.0}}) {
        auto* click = engine.create_object("Click").add_component<media::AudioSource>();
        click->clip = "click";
        click->pitch = c.pitch;
        click->play();
        std::size_t heard = 0;
        for (int i = 0; i < 40; ++i) {
            frame();
            heard += static_cast<std::size_t>(
                std::count_if(out.begin(), out.end(), [](float x) { return x != 0; }) / 2);
        }
        EXPECT_FALSE(click->is_playing()) << "pitch " << c.pitch;
        EXPECT_NEAR(static_cast<double>(heard), length * c.share, length * 0.03)
            << "pitch " << c.pitch;
        click->stop();
        engine.destroy(click->game_object());
        frame();
    }
}

// Whatever a scene writes as pitch, the output is a number: 0, negative and NaN are silence,
// a huge pitch plays at the highest speed.
TEST_F(MixerTest, AnyPitchGivesSoundOrSilenceNeverNaN) {
    struct Case {
        float pitch;
        bool audible;
    };
    for (const Case c : {Case{0.0f, false}, Case{-1.0f, false}, Case{std::nanf(""), false},
                         Case{0.05f, true}, Case{1.75f, true}, Case{1e9f, true}}) {
        source->pitch = c.pitch;
        source->play();
        float peak = 0;
        bool finite = true;
        for (int i = 0; i < 6; ++i) {
            peak = std::max(peak, frame());
            for (float x : out) finite = finite && std::isfinite(x);
        }
        EXPECT_TRUE(finite) << "pitch " << c.pitch;
        EXPECT_EQ(peak > 0.001f, c.audible) << "pitch " << c.pitch;
        EXPECT_TRUE(std::isfinite(source->time())) << "pitch " << c.pitch;
    }
}

}  // namespace
}  // namespace fb::window
