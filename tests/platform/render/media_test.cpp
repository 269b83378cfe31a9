// The 3D and audio components as the scenes and game code use them, without any device: sound
// sources following their object, the material's texture offsets, the main camera and draw
// order, and the mesh and sound data they load.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/engine.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/mesh_data.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/register.h"

namespace fb::media {
namespace {

// The suite names AudioSourceTest, MaterialTest and CameraTest are aliases of this one type.
// GoogleTest builds a new fixture for every test, so no test sees objects or log entries left in
// the engine by another. The constructor therefore runs many times in one process, and
// register_media_classes() has to tolerate being called again.
struct Fixture : ::testing::Test {
    Engine engine;
    Fixture() { register_media_classes(); }
    // Sets the clip before calling play(), since a source started without one has nothing to load.
    // The object's name "Sound" matters too: the unknown-clip test expects it at the front of the
    // logged message.
    AudioSource& source(const std::string& clip, bool loop = false) {
        GameObject& o = engine.create_object("Sound");
        auto* s = o.add_component<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        s->play();  // add_component ran on_enable before the clip was set
        return *s;
    }
    void run(double seconds) {
        // Steps whole frames of 1/60 s. The cast truncates, so adding 0.5 rounds to the nearest
        // frame: 0.26 s is 15.6 frames and runs 16 steps, not 15.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine.step(1.0 / 60);
    }
};

using AudioSourceTest = Fixture;

TEST_F(AudioSourceTest, PlaysWhileItsObjectIsActiveAndStopsWhenHidden) {
    AudioSource& s = source("music", true);
    ASSERT_TRUE(s.is_playing());
    s.game_object().set_active(false);
    EXPECT_FALSE(s.is_playing());
    s.game_object().set_active(true);
    EXPECT_TRUE(s.is_playing()) << "playOnAwake starts it again when shown";
    // The object stays active here, so this checks that disabling the component alone is enough to
    // stop the sound.
    s.set_enabled(false);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSourceTest, AOneShotEndsAfterItsLengthOfRealTimeEvenWhenTheGameIsPaused) {
    AudioSource& s = source("click");
    // With the time scale at zero no game time passes, so any progress of the clip below has to
    // come from the real seconds given to step().
    engine.set_time_scale(0);
    const double length = s.loaded_clip()->length_seconds();
    // Stops the test on an empty or tiny clip, for which the half-way check would prove nothing.
    ASSERT_GT(length, 0.02);
    engine.step(length / 2);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), length / 2, 1e-6);
    // Half a length plus a full one makes 1.5 lengths, well past the end, so the result does not
    // hang on the exact last moment.
    engine.step(length);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSourceTest, ALoopKeepsPlayingAndItsTimeWraps) {
    AudioSource& s = source("engine", true);
    const double length = s.loaded_clip()->length_seconds();
    // After 2.5 lengths the loop has wrapped twice and stands half-way through. run() rounds to
    // whole frames, which can shift the time by up to 1/120 s, about 0.008; the tolerance of 0.02
    // covers that.
    run(length * 2.5);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), length * 0.5, 0.02);
}

TEST_F(AudioSourceTest, AnUnknownClipIsLoggedWithTheObjectAndDoesNotPlay) {
    AudioSource& s = source("no_such_sound");
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(engine.log().contains("Sound: AudioSource: no audio clip \"no_such_sound\""));
}

TEST_F(AudioSourceTest, PlayAndStopAreOperationsButtonsCanCall) {
    AudioSource& s = source("music", true);
    const ClassInfo* info = ClassRegistry::global().find("AudioSource");
    ASSERT_NE(info, nullptr);
    // Goes through the registry by operation name with an empty Value instead of calling the
    // method directly, so renaming or dropping the registered operation fails here even if the C++
    // method still works.
    info->find_op("Stop")->invoke(s, Value());
    EXPECT_FALSE(s.is_playing());
    info->find_op("Play")->invoke(s, Value());
    EXPECT_TRUE(s.is_playing());
}

using MaterialTest = Fixture;

TEST_F(MaterialTest, EachRendererKeepsItsOwnOffsetsPerTextureProperty) {
    auto* a = engine.create_object("A").add_component<MeshRenderer>();
    auto* b = engine.create_object("B").add_component<MeshRenderer>();
    a->set_texture_offset("_MainTex", {-11, 0});
    a->set_texture_offset("_DetailTex", {0, 2});
    // The call without a property name must read the same offset that was stored under "_MainTex".
    EXPECT_EQ(a->texture_offset(), Vec2(-11, 0));
    EXPECT_EQ(a->textureOffset, Vec2(-11, 0)) << "the main offset is the scene's textureOffset";
    EXPECT_EQ(a->texture_offset("_DetailTex"), Vec2(0, 2));
    // The second renderer was never given an offset, so zero here shows both that offsets are not
    // shared between renderers and that an unset property reads as zero.
    EXPECT_EQ(b->texture_offset(), Vec2(0, 0));
    EXPECT_EQ(b->texture_offset("_DetailTex"), Vec2(0, 0));
}

using CameraTest = Fixture;

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    // Enabled but untagged: it is there to prove that main() returns null rather than falling back
    // to whichever camera is still enabled.
    auto* other = engine.create_object("Other").add_component<Camera>();
    GameObject& main_object = engine.create_object("Main");
    main_object.set_tag("MainCamera");
    auto* main = main_object.add_component<Camera>();
    EXPECT_EQ(Camera::main(engine), main);
    main->set_enabled(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
    // Enabled again first, so that the inactive object is the sole reason for the next null
    // result.
    main->set_enabled(true);
    main_object.set_active(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
    EXPECT_EQ(Camera::drawing_order(engine), std::vector<Camera*>{other});
}

TEST_F(CameraTest, DrawingOrderIsByDepthThenSceneOrder) {
    auto* a = engine.create_object("A").add_component<Camera>();
    auto* b = engine.create_object("B").add_component<Camera>();
    auto* c = engine.create_object("C").add_component<Camera>();
    // Two cameras share depth 1 so that the tie is tested as well: b comes first with -1, then a
    // before c, as they were created.
    a->depth = 1;
    b->depth = -1;
    c->depth = 1;
    EXPECT_EQ(Camera::drawing_order(engine), (std::vector<Camera*>{b, a, c}));
}

TEST_F(CameraTest, LooksAlongItsObjectsForward) {
    GameObject& o = engine.create_object("Cam");
    o.transform().set_local_position({1, 2, 3});
    o.transform().set_local_euler_angles({0, 90, 0});  // forward is now +X
    auto* cam = o.add_component<Camera>();
    // The point lies 10 units along +X from the camera at (1, 2, 3), straight ahead after the
    // turn, so only view-space z should differ from zero.
    const glm::vec4 ahead = cam->view_matrix() * glm::vec4(11, 2, 3, 1);
    EXPECT_NEAR(ahead.z, -10, 1e-4) << "OpenGL's view space looks down -Z";
    EXPECT_NEAR(ahead.x, 0, 1e-4);
}

// One built-in shape with its full extents, not half extents. The convex flag turns on the
// stricter outward check, which holds only for shapes without inward-facing hollows.
struct MeshCase {
    const char* name;
    bool convex;
    Vec3 size;
};

// GoogleTest finds this by argument-dependent lookup and prints the shape's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const MeshCase& c, std::ostream* os) {
    *os << c.name;
}

class BuiltinMeshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(BuiltinMeshes, HaveTheirSizeAndFaceOutward) {
    const MeshCase& c = GetParam();
    MeshData m;
    ASSERT_TRUE(build_builtin_mesh(c.name, m));
    // The loop below reads indices i + 1 and i + 2, so a count that is not a multiple of three
    // must end the test here.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    const Vec3 size = m.bounds_max - m.bounds_min;
    EXPECT_NEAR(size.x, c.size.x, 0.1f);
    EXPECT_NEAR(size.y, c.size.y, 0.1f);
    EXPECT_NEAR(size.z, c.size.z, 0.1f);
    const Vec3 centre = (m.bounds_min + m.bounds_max) * 0.5f;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   d = m.vertices[m.indices[i + 2]].position;
        // The cross product points to the side from which a, b, d run counter-clockwise. A
        // triangle of zero area gives a zero vector and passes both checks, which accept zero.
        const Vec3 n = glm::cross(b - a, d - a);
        // Every face winds counter-clockwise seen from the side its normals point to.
        EXPECT_GE(glm::dot(n, m.vertices[m.indices[i]].normal), 0) << "triangle " << i / 3;
        // On a convex shape the face normal must also point away from the centre, which catches a
        // mesh whose winding and stored normals are both inverted. A concave shape may rightly
        // have faces turned toward its centre. The small negative limit allows for rounding.
        if (c.convex) {
            EXPECT_GE(glm::dot(n, (a + b + d) / 3.0f - centre), -1e-5) << i / 3;
        }
    }
}

// The last argument names each test after its shape, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuiltinMeshes,
    ::testing::Values(MeshCase{"cube", true, {1, 1, 1}}, MeshCase{"sphere", true, {1, 1, 1}},
                      MeshCase{"cylinder", true, {1, 2, 1}}, MeshCase{"plane", false, {10, 0, 10}},
                      MeshCase{"quad", false, {1, 1, 0}}, MeshCase{"wheel", true, {0.36f, 1, 1}},
                      MeshCase{"bus", false, {2.54f, 3, 11.24f}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ObjFiles, PolygonsBecomeTrianglesAndBadIndicesNameTheirLine) {
    MeshData m;
    std::string error;
    ASSERT_TRUE(
        parse_obj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nf -4/1 -3/1 -2/1 -1/1\n", m, error))
        << error;
    // Negative indices count back from the latest vertex, so -4 to -1 are the four corners in
    // order, and the quad splits into two triangles of three indices.
    EXPECT_EQ(m.indices.size(), 6u);
    EXPECT_EQ(m.vertices[0].normal, Vec3(0, 0, 1)) << "missing normals come from the face";
    EXPECT_FALSE(parse_obj("v 0 0 0\nv 1 0 0\nf 1 2 7\n", m, error));
    EXPECT_EQ(error, "line 3: face corner \"7\" names a missing vertex");
    EXPECT_FALSE(parse_obj("v 0 0\n", m, error));
    EXPECT_EQ(error, "line 1: expected three numbers after \"v\"");
}

TEST(ObjFiles, AGivenUvOrNormalIndexMustExist) {
    MeshData m;
    std::string error;
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\n";
    // The accepted forms: all three parts, no uv, and a uv counted from the end with an empty
    // normal.
    ASSERT_TRUE(parse_obj(square + "f 1/1/1 2//1 3/-1/\n", m, error)) << error;
    // In turn: a uv before the first one, index zero although counting starts at 1, and a second
    // normal where one exists.
    for (const char* face : {"f 1/-2 2/1 3/1\n", "f 1/0 2/1 3/1\n", "f 1//2 2//1 3//1\n"}) {
        EXPECT_FALSE(parse_obj(square + face, m, error)) << face;
        EXPECT_NE(error.find("line 6: face corner"), std::string::npos) << error;
        EXPECT_NE(error.find("names a missing uv or normal"), std::string::npos) << error;
    }
}

// Builds a 16-bit PCM file in memory. Numbers are copied in the machine's own byte order, which
// matches the format on little-endian machines. The RIFF size leaves out the first 8 bytes of the
// file: 100 samples are 200 data bytes, giving 236 in a 244-byte file.
std::string wav(int channels, int rate, const std::vector<std::int16_t>& samples) {
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out =
        "RIFF" + u32(36 + data_size) + "WAVEfmt " + u32(16) + u16(1) +
        u16(static_cast<std::uint16_t>(channels)) + u32(static_cast<std::uint32_t>(rate)) +
        u32(static_cast<std::uint32_t>(rate * channels * 2)) +
        u16(static_cast<std::uint16_t>(channels * 2)) + u16(16) + "data" + u32(data_size);
    out.append(reinterpret_cast<const char*>(samples.data()), data_size);
    return out;
}

TEST(WavFiles, AreMixedToMonoAtTheMixersRate) {
    AudioClip clip;
    std::string error;
    // Stereo at half the rate: left full, right silent -> mono half, twice as many samples.
    std::vector<std::int16_t> s;
    for (int i = 0; i < 100; ++i) s.insert(s.end(), {16384, 0});
    // A sample of 16384 is 0.5 of full scale, and averaging it with the silent right channel gives
    // the 0.25 checked below. The 100 stereo frames become 200 mono samples because the rate
    // doubles.
    ASSERT_TRUE(read_wav(wav(2, AudioClip::kRate / 2, s), clip, error)) << error;
    EXPECT_EQ(clip.samples.size(), 200u);
    EXPECT_NEAR(clip.samples[50], 0.25f, 1e-3);
}

TEST(WavFiles, DamagedFilesAreRefusedWithTheReason) {
    AudioClip clip;
    std::string error;
    EXPECT_FALSE(read_wav("not a wav", clip, error));
    EXPECT_EQ(error, "not a WAV file (no RIFF/WAVE header)");
    std::string cut = wav(1, 44100, std::vector<std::int16_t>(50, 1));
    // Fifty mono samples take 100 bytes. Cutting 40 leaves 60, while the data chunk's header still
    // announces 100.
    cut.resize(cut.size() - 40);
    EXPECT_FALSE(read_wav(cut, clip, error));
    EXPECT_EQ(error, "chunk runs past the end of the file");
}

}  // namespace
}  // namespace fb::media
