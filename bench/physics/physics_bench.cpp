// What a fixed physics step costs with a six-wheel, 12 t bus driving through a city: the cost
// should stay flat as buildings are added (static scenery is merged), and grow only with what
// moves and with the zones of the level. Args: buildings, trigger zones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheeled_body.h"

namespace {

using namespace fb;
using namespace fb::physics;

struct City {
    Engine engine;
    Rigidbody* bus = nullptr;
    std::unique_ptr<WheeledBody> wheels;

    City(int buildings, int zones) {
        register_physics_classes();
        GameObject& ground = engine.create_object("Ground");
        ground.transform().set_position({0, -0.5f, 0});
        ground.add_component<BoxCollider>()->size = {4000, 1, 4000};
        // Buildings on a 20 m grid, with a clearing of 200 m around the origin where the bus
        // drives its circle through the level's zones.
        for (int i = 0, cell = 0; i < buildings; ++cell) {
            const int ring = static_cast<int>(std::sqrt(static_cast<double>(buildings))) + 8;
            const float x = (cell % ring - ring / 2) * 20.0f, z = (cell / ring - ring / 2) * 20.0f;
            if (std::abs(x) < 100 && std::abs(z) < 100) continue;
            GameObject& b = engine.create_object("Building" + std::to_string(i++));
            b.transform().set_position({x, 6, z});
            b.add_component<BoxCollider>()->size = {12, 12, 12};
        }
        const float radius = 25;
        for (int i = 0; i < zones; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(zones);
            GameObject& z = engine.create_object("Zone" + std::to_string(i));
            z.transform().set_position({radius - radius * std::cos(a), 1, radius * std::sin(a)});
            auto& t = *z.add_component<BoxCollider>();
            t.isTrigger = true;
            t.size = {8, 2, 4};
        }
        GameObject& o = engine.create_object("Bus");
        o.transform().set_position({0, 1.6f, 0});
        bus = o.add_component<Rigidbody>();
        bus->mass = 12000;
        bus->drag = 0.1f;  // with the engine force below, about 5 m/s at most
        auto& body = *o.add_component<BoxCollider>();
        body.size = {2.5f, 2.8f, 12};
        body.center = {0, 1, 0};
        wheels = std::make_unique<WheeledBody>(*bus);
        const float axles[3] = {4.2f, -3.0f, -4.4f};
        for (int i = 0; i < 6; ++i) {
            WheelSettings w;
            w.connection = {i % 2 == 0 ? -1.1f : 1.1f, -0.5f, axles[i / 2]};
            w.radius = 0.5f;
            w.steered = i < 2;
            wheels->add_wheel(w);
        }
        for (int i = 0; i < 200; ++i) engine.step(0.02);  // settle
        // A steady circle to the right, clear of the buildings.
        wheels->set_steering(0, 0.3f);
        wheels->set_steering(1, 0.3f);
        for (std::size_t i = 2; i < 6; ++i) wheels->set_engine_force(i, 1500);
    }
};

void BM_FixedStepWithABusInACity(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PhysicsWorld& world = PhysicsWorld::of(city.engine);
    for (auto _ : state) world.step(0.02);
    state.counters["wheels_on_ground"] = static_cast<double>(city.wheels->wheels_on_ground());
    state.counters["speed_m_s"] = city.wheels->forward_speed();
    state.counters["contacts"] = static_cast<double>(world.next_contact_serial() - 1);
    state.counters["broadphase_objects"] = world.stats().collision_objects;
}
BENCHMARK(BM_FixedStepWithABusInACity)
    ->Args({0, 0})
    ->Args({100, 30})
    ->Args({1000, 30})
    ->Args({10000, 30})
    ->Args({1000, 300})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
