/*
 * Turns or slides objects a little on every frame. Rotator and Movement scale their step by the
 * frame time, so their pace does not depend on the frame rate, while rotate takes a fixed step.
 */
#include "behaviours/moving_props.h"

#include "platform/core/engine.h"

namespace fb {

void Rotator::describe(ClassBuilder<Rotator>& c) {
    c.field("speed", &Rotator::speed);
    c.field("ForwardX", &Rotator::ForwardX);
    c.field("ForwardY", &Rotator::ForwardY);
    c.field("ForwardZ", &Rotator::ForwardZ);
    c.field("ReverseX", &Rotator::ReverseX);
    c.field("ReverseY", &Rotator::ReverseY);
    c.field("ReverseZ", &Rotator::ReverseZ);
}

void Rotator::update() {
    const float angle = speed * engine().delta_time();
    auto& t = transform();
    using Space = Transform::Space;
    // Each frame with ForwardX set starts another DelayedTurn(), so the sequences overlap: from
    // about 1.8 s on, a world X turn comes on top of the local one.
    if (ForwardX) {
        t.rotate(Vec3(1, 0, 0), angle, Space::Self);
        start_sequence(DelayedTurn());
    }
    if (ForwardY) t.rotate(Vec3(0, 1, 0), angle, Space::Self);
    if (ForwardZ) t.rotate(Vec3(0, 0, 1), angle, Space::Self);
    if (ReverseX) t.rotate(Vec3(1, 0, 0), -angle, Space::Self);
    if (ReverseY) t.rotate(Vec3(0, 1, 0), -angle, Space::Self);
    if (ReverseZ) t.rotate(Vec3(0, 0, 1), -angle, Space::Self);
}

Sequence Rotator::DelayedTurn() {
    co_await wait_real_seconds(1.8);
    // The frame time is read after the wait, so the step fits the frame that resumes the sequence,
    // not the one that started it.
    transform().rotate(Vec3(1, 0, 0), speed * engine().delta_time(), Transform::Space::World);
}

void rotate::describe(ClassBuilder<rotate>&) {}

void rotate::update() {
    transform().rotate(Vec3(0, 0, 1), 3.0f, Transform::Space::Self);
}

void Movement::describe(ClassBuilder<Movement>& c) {
    c.field("movementVector", &Movement::movementVector);
}

void Movement::update() {
    transform().translate(movementVector * engine().delta_time(), Transform::Space::World);
}

}  // namespace fb
