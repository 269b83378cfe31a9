/*
 * Gives the scene tests their component classes, a temporary asset folder and the text of scene
 * files. The describe functions tie the keys used in JSON to members and operations, and
 * register_probe_classes makes the classes known by name, so it must run before a scene using them
 * is built.
 */
#include "scene_test_support.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <system_error>

template <>
struct fb::EnumNames<fb::scene_testing::ProbeMode> {
    // The error for an unknown name lists these in this order, and errors_test compares that text.
    static std::vector<std::string> names() { return {"Off", "Slow", "Fast"}; }
};

namespace fb::scene_testing {

namespace fs = std::filesystem;

void TestTarget::describe(ClassBuilder<TestTarget>& c) {
    c.field("level", &TestTarget::level);
    c.op("hit", &TestTarget::hit);
    c.op("setLevel", &TestTarget::setLevel);
}

void TestProbe::describe(ClassBuilder<TestProbe>& c) {
    c.field("flag", &TestProbe::flag);
    c.field("count", &TestProbe::count);
    c.field("speed", &TestProbe::speed);
    c.field("label", &TestProbe::label);
    c.field("size", &TestProbe::size);
    c.field("offset", &TestProbe::offset);
    c.field("tint", &TestProbe::tint);
    c.field("mode", &TestProbe::mode);
    c.field("target", &TestProbe::target);
    c.field("helper", &TestProbe::helper);
    c.field("items", &TestProbe::items);
    c.field("helpers", &TestProbe::helpers);
    c.field("numbers", &TestProbe::numbers);
    c.field("names", &TestProbe::names);
    c.field("onClick", &TestProbe::onClick);
    c.op("say", &TestProbe::say);
    c.op("bump", &TestProbe::bump);
}

// Many tests call this, several of them possibly in one process, so adding a name again has to be
// harmless.
void register_probe_classes() {
    auto& r = ClassRegistry::global();
    r.add<TestTarget>("TestTarget");
    r.add<TestProbe>("TestProbe");
    r.add<TestNoFactory>("TestNoFactory");
}

TempAssets::TempAssets() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string
    // and afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path() / "farebox-scene-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    dir_ = pattern;
    fs::create_directories(dir_ / "scenes");
}

TempAssets::~TempAssets() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do; a failed cleanup is ignored.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string TempAssets::scene_path(const std::string& name) const {
    return (dir_ / "scenes" / (name + ".json")).string();
}

void TempAssets::write_scene(const std::string& name, const std::string& text) const {
    std::ofstream(scene_path(name), std::ios::binary) << text;
}

void TempAssets::write_build(const std::vector<std::string>& names) const {
    std::string text = "{\"scenes\": [";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
    std::ofstream(dir_ / "scenes" / "build.json", std::ios::binary) << text << "]}";
}

std::string scene_text(const std::string& name, const std::string& objects) {
    return "{\"name\": \"" + name + "\", \"objects\": " + objects + "}";
}

}  // namespace fb::scene_testing
