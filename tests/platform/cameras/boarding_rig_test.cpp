// The boarding camera's rig: a pivot at the bus that an Animator swings with the clips
// "camerrortate" (round to the door side, ahead of the bus and up) and "camerrortate revers" (back behind the bus), its
// camera riding along as a child and still looking at the bus.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/core/engine.h"
#include "platform/media/camera.h"
#include "platform/media/register.h"

namespace fb {
namespace {

constexpr double kFrame = 1.0 / 60;

TEST(BoardingRig, SwingsTheCameraToTheDoorSideAndBack) {
    media::register_media_classes();
    anim::register_anim_classes();
    Engine engine;
    GameObject& rig = engine.create_object("camera1");
    rig.transform().set_local_position({30, 0, 50});
    GameObject& cam = rig.add_child(engine.make_detached("Camera"));
    cam.transform().set_local_position({0, 4.5f, -12});
    cam.transform().set_local_euler_angles({15, 0, 0});
    cam.add_component<media::Camera>();
    rig.set_active(
        false);  // the states are set before the animator's creation step, as a scene does
    auto* animator = rig.add_component<anim::Animator>();
    animator->states.push_back("camerrortate");
    animator->states.push_back("camerrortate revers");
    animator->set_enabled(false);
    rig.set_active(true);
    engine.step(kFrame);
    const Vec3 bus = rig.transform().position();
    const Vec3 start = cam.transform().position();
    ASSERT_LT(start.z, bus.z) << "starts behind the bus";

    // As the boarding sequence does: enable the animator, play the swing.
    animator->set_enabled(true);
    animator->Play("camerrortate");
    float nearest = 1e9f, farthest = 0;
    for (int i = 0; i < 200; ++i) {
        engine.step(kFrame);
        const float d = glm::length(cam.transform().position() - bus);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    ASSERT_TRUE(engine.log().count_errors() == 0) << engine.log().entries().back().text;
    const Vec3 swung = cam.transform().position();
    EXPECT_GT(swung.x - bus.x, 4) << "round on the door side (+X)";
    EXPECT_GT(swung.z - bus.z, 6) << "ahead of the bus, clear of the stop's shelter beside it";
    EXPECT_GT(swung.y - bus.y, 6) << "up, looking down at the door over the people";
    EXPECT_GT(nearest, 9) << "it keeps its distance from the bus as it swings";
    EXPECT_LT(farthest, 14);
    // Still looking towards the bus.
    const Vec3 forward = cam.transform().rotation() * Vec3(0, 0, 1);
    EXPECT_GT(glm::dot(glm::normalize(Vec3(forward.x, 0, forward.z)),
                       glm::normalize(Vec3(bus.x - swung.x, 0, bus.z - swung.z))),
              0.95f);

    animator->Play("camerrortate revers");
    for (int i = 0; i < 200; ++i) engine.step(kFrame);
    EXPECT_LT(glm::length(cam.transform().position() - start), 0.05f) << "back behind the bus";
}

}  // namespace
}  // namespace fb
