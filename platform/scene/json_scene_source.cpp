/*
 * Turns scene files into detached object trees. The constructor reads the build list, whose order
 * gives scenes their index; build() parses one scene file and works in two passes. The first makes
 * objects and components and queues the components with their JSON; the second converts and sets
 * the queued fields, so a reference may name an object written further down. Template instances
 * pass through the same code under a Scope that translates their paths. Faults gather in a list,
 * so one load can report several, and a scene with any fault is dropped whole.
 */
#include "platform/scene/json_scene_source.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/registry.h"
#include "platform/json/json_text.h"

namespace fb {

using Json = nlohmann::json;

namespace {

constexpr std::size_t kMaxReportedErrors = 20;
// Far beyond any real scene; keeps a runaway file from exhausting the stack.
constexpr int kMaxDepth = 256;

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

const char* json_kind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::string:
            return "text";
        case Json::value_t::array:
            return "array";
        case Json::value_t::object:
            return "object";
        case Json::value_t::discarded:
            return "nothing";
        // Signed, unsigned and floating-point numbers are separate types in nlohmann::json and all
        // come here.
        default:
            return "number";
    }
}

// An empty file succeeds with an empty text: inserting from an empty buffer sets the fail bit of
// the string stream, not of the file stream, and only the latter is tested. `out` is untouched on
// failure.
bool read_file(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    out = std::move(text).str();
    return true;
}

/// A file's text and what parsing it gave.
struct ParsedFile {
    // Kept beside the JSON so the next load can compare it with the file and tell whether the JSON
    // is still current.
    std::string text;
    Json json;
    bool ok = false;
    std::string error;  // the parser's fault when not ok
};

/// Parsed scene and template files, kept for the whole process when `keep`: every level loads
/// the gameplay scene afresh, and parsing its text is most of the load. The file is read every
/// time and parsed again whenever its text is not the one parsed before, so an edited file is
/// seen. Not kept, a file is parsed for the load at hand and a copy kept before is let go.
/// nullptr when the file cannot be read.
std::shared_ptr<const ParsedFile> read_parsed(const std::filesystem::path& file, bool keep) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const ParsedFile>> parsed;
    std::string text;
    if (!read_file(file, text)) return nullptr;
    const std::string key = file.string();
    {
        // The lock covers the map alone, not reading or parsing. Two threads may therefore parse
        // the same file at once; the later one replaces the entry, and whoever holds the earlier
        // result keeps it alive through the shared_ptr.
        std::lock_guard lock(mutex);
        const auto it = parsed.find(key);
        if (it != parsed.end() && it->second->text == text && keep) return it->second;
        if (it != parsed.end() && !keep) parsed.erase(it);
    }
    auto made = std::make_shared<ParsedFile>();
    // A failed parse is stored as well, so an unchanged broken file gives the same error again
    // without another parse.
    made->ok = parse_json_text(text, key, made->json, made->error);
    // Parsing reads the text, so it can be moved into the entry only afterwards.
    made->text = std::move(text);
    if (!keep) return made;
    std::lock_guard lock(mutex);
    parsed[key] = made;
    return made;
}

// Gives -1 for any other character, since 0 is itself a digit.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "#rrggbb" or "#rrggbbaa" to colour components in 0..1.
bool parse_hex_colour(const std::string& s, Value::Numbers& out) {
    // The length test also keeps the loop in bounds: counted from index 1, a length of 7 or 9
    // leaves whole pairs of digits, so s[i + 1] exists.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    out.clear();
    for (std::size_t i = 1; i < s.size(); i += 2) {
        const int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "#ff8000" gives 1, 128/255 (about 0.502) and 0. A fourth component is added only when
        // the text has alpha digits. On a bad digit `out` may hold the components before it.
        out.push_back((hi * 16 + lo) / 255.0);
    }
    return true;
}

/// A JSON value as a Value with no field to guide it (operation arguments, wrong kinds).
Value plain_value(const Json& j) {
    if (j.is_boolean()) return Value(j.get<bool>());
    // Numbers of all kinds go through double, which is exact for whole numbers up to 2^53.
    if (j.is_number()) return Value(j.get<double>());
    if (j.is_string()) return Value(j.get<std::string>());
    if (j.is_array()) {
        // [1, 2] becomes Numbers and [1, "a"] a ValueList. all_of is true for an empty array, so
        // the explicit test is what sends [] to an empty list instead.
        if (!j.empty() &&
            std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
            Value::Numbers n;
            for (const Json& e : j) n.push_back(e.get<double>());
            return Value(std::move(n));
        }
        ValueList list;
        for (const Json& e : j) list.push_back(plain_value(e));
        return Value(std::move(list));
    }
    // Null and objects both end here as the empty Value.
    return Value();
}

/// Where a part of the scene comes from: the scene file itself, or a template file instanced at
/// an object of the scene. A template names its objects by paths from its own root object; in
/// the scene they live under the instance, whose path replaces the template root's name.
struct Scope {
    std::string file;       // the file that wrote this part
    std::string root_name;  // the template's root object as its file names it ("" for a scene)
    std::string base;       // the instance's path in the scene ("" for a scene)
    std::string note;       // " (instanced as <base> by <file>)", added to every fault
    std::vector<std::string> chain;  // templates being instanced, outermost first

    /// A scene path as this file writes it.
    std::string shown(const std::string& path) const {
        // With base "City/Shop" and root_name "Shop01", "City/Shop/Door" is shown as
        // "Shop01/Door". "City/Shopping" shares the prefix but has no slash after it, so it is
        // another object and stays as it is.
        if (base.empty() || path.compare(0, base.size(), base) != 0) return path;
        if (path.size() == base.size()) return root_name;
        if (path[base.size()] != '/') return path;
        return root_name + path.substr(base.size());
    }
    /// A path this file writes, as a scene path; false when it names nothing of this file.
    bool scene_path(const std::string& written, std::string& out) const {
        // A scene file's paths are scene paths already. Whether such a path exists is not tested
        // here but by the lookup in by_path_.
        if (base.empty()) {
            out = written;
            return true;
        }
        if (written == root_name) {
            out = base;
            return true;
        }
        // The reverse of shown(): "Shop01/Door" becomes "City/Shop/Door". "Shop012" is refused
        // because a slash must follow the root's name; the length is tested first so that the
        // index is in range.
        if (written.size() > root_name.size() && written[root_name.size()] == '/' &&
            written.compare(0, root_name.size(), root_name) == 0) {
            out = base + written.substr(root_name.size());
            return true;
        }
        return false;
    }
};

/// A parsed template file: {"name": <its name>, "object": {...one root object...}}.
struct TemplateFile {
    std::string file;
    // Queued components point into this JSON. Holding it here keeps it alive for the whole build,
    // even when parsed files are not kept between loads.
    std::shared_ptr<const ParsedFile> parsed;
    std::string error;  // why it cannot be used ("" when it can)
    // `parsed` is null when the file could not be read, so look at `error` before calling this.
    const Json& json() const { return parsed->json; }
};

// Templates inside templates: deep enough for a city of props of parts, short of a runaway.
constexpr std::size_t kMaxTemplateNesting = 16;

/// One scene file being built: the objects made so far, indexed by path, and the faults found.
class SceneBuild {
  public:
    SceneBuild(Engine& engine, std::string file, std::filesystem::path templates_dir = {},
               bool keep_parsed = true)
        : engine_(engine),
          file_(std::move(file)),
          templates_dir_(std::move(templates_dir)),
          keep_parsed_(keep_parsed) {
        // The first scope is the scene file's own. Its empty base lets paths through unchanged,
        // and assign_fields() returns to it at the end.
        scopes_.push_back(Scope{file_, "", "", "", {}});
        scope_ = &scopes_.back();
    }

    // Only records the fault; the caller decides whether to return or go on with the next part.
    // The file name and the instance note come from scope_, so scope_ must be the scope of the
    // file that wrote the faulty value.
    void fail(std::string_view where, std::string_view what) {
        std::string line = scope_->file;
        if (!where.empty()) line += ": " + std::string(where);
        line += ": " + std::string(what) + scope_->note;
        errors_.push_back(std::move(line));
    }
    bool failed() const { return !errors_.empty(); }
    // With 25 faults this gives 20 lines and then "(and 5 more faults)".
    std::string error_text() const {
        std::string out;
        const std::size_t shown = std::min(errors_.size(), kMaxReportedErrors);
        for (std::size_t i = 0; i < shown; ++i) out += (i ? "\n" : "") + errors_[i];
        if (errors_.size() > shown)
            out += "\n(and " + std::to_string(errors_.size() - shown) + " more faults)";
        return out;
    }

    /// First pass: objects, hierarchy, tags, active flags, poses and components.
    void make_objects(const Json& objects, GameObject* parent, const std::string& parent_path,
                      std::vector<std::unique_ptr<GameObject>>* roots, int depth = 0);
    /// Second pass: every component's fields, once every object and component exists.
    void assign_fields();

  private:
    // A component and the JSON object whose fields it is to receive. One component can be queued
    // several times: first with the template's fields, then with the overrides of an instance.
    struct PendingComponent {
        Component* component;
        // Points into a parsed file: build() holds the scene's for the length of the build,
        // templates_ those of the templates.
        const Json* json;
        std::string where;  // "Canvas/Garage (Garaje)"
        const Scope* scope;
    };

    void make_object(const Json& o, std::size_t index, GameObject* parent,
                     const std::string& parent_path,
                     std::vector<std::unique_ptr<GameObject>>* roots, int depth);
    void make_component(GameObject& object, const std::string& path, const Json& c,
                        std::size_t index);
    bool read_pose(const Json& o, const char* key, const std::string& where, Vec3& out);
    /// The object at `path` made from a template, with the instance's own keys over it.
    void make_instance(const Json& o, const std::string& name, const std::string& path,
                       GameObject* parent, std::vector<std::unique_ptr<GameObject>>* roots,
                       int depth);
    void apply_overrides(const Json& overrides, const std::string& path);
    /// An object named `name` (already checked) from `o`, a plain object or an instance.
    void make_object_named(const Json& o, const std::string& name, GameObject* parent,
                           const std::string& path, std::vector<std::unique_ptr<GameObject>>* roots,
                           int depth);
    /// Sets tag, active flag and pose keys of `o` on an object made already.
    void apply_object_keys(const Json& o, GameObject& object, const std::string& shown);
    const TemplateFile& load_template(const std::string& name);

    /// Converts a field's JSON value as its type asks; returns an error text.
    std::string convert(const FieldType& type, bool as_list, const Json& j, Value& out) const;
    std::string convert_reference(const Json& j, Value& out) const;
    std::string convert_actions(const Json& j, Value& out) const;
    std::string resolve_path(const Json& j, GameObject*& out) const;

    Engine& engine_;
    std::string file_;
    std::filesystem::path templates_dir_;
    bool keep_parsed_ = true;  // the parsed files stay for later loads
    std::vector<std::string> errors_;
    // Scene paths, such as "Canvas/Garage", of the objects made so far, those from templates
    // included. The pointers do not own: objects belong to their parents or to the list of roots.
    std::unordered_map<std::string, GameObject*> by_path_;
    std::vector<PendingComponent> pending_;
    std::deque<Scope> scopes_;  // stable addresses: pending components point at theirs
    const Scope* scope_;        // the file whose objects are being made or whose fields are set
    std::map<std::string, std::unique_ptr<TemplateFile>> templates_;  // each read once a build
};

// Returns false both for a missing key and for a wrong value, but records a fault only for the
// latter. `out` is untouched in both cases and the caller sets nothing, so the object keeps the
// pose it has.
bool SceneBuild::read_pose(const Json& o, const char* key, const std::string& where, Vec3& out) {
    const auto it = o.find(key);
    if (it == o.end()) return false;
    if (!it->is_array() || it->size() != 3 ||
        !std::all_of(it->begin(), it->end(), [](const Json& e) { return e.is_number(); })) {
        fail(where, in_quotes(key) + ": expected 3 numbers, got " +
                        (it->is_array() ? std::to_string(it->size()) + " elements"
                                        : std::string(json_kind(*it))));
        return false;
    }
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    return true;
}

// With a parent, the new objects are handed to it and `roots` may be null; without one they are
// appended to `roots`, which must then be given.
void SceneBuild::make_objects(const Json& objects, GameObject* parent,
                              const std::string& parent_path,
                              std::vector<std::unique_ptr<GameObject>>* roots, int depth) {
    // Roots have depth 0 and objects at depth 256 are still made. An empty array one level further
    // holds nothing to recurse into, so it is no fault.
    if (depth > kMaxDepth && !objects.empty()) {
        fail(parent_path, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
        return;
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
        make_object(objects[i], i, parent, parent_path, roots, depth);
}

// Checks the name and works out the path before anything is made. A fault here leaves out this
// object with everything below it, while its siblings are still read.
void SceneBuild::make_object(const Json& o, std::size_t index, GameObject* parent,
                             const std::string& parent_path,
                             std::vector<std::unique_ptr<GameObject>>* roots, int depth) {
    // Until the name is known, faults give the position in the array, counted from 0, as in
    // "Canvas/<object 2>".
    const auto unnamed = [&] {
        return (parent_path.empty() ? "" : scope_->shown(parent_path) + "/") + "<object " +
               std::to_string(index) + ">";
    };
    if (!o.is_object()) {
        fail(unnamed(), std::string("expected an object, got ") + json_kind(o));
        return;
    }
    const auto name_it = o.find("name");
    if (name_it == o.end() || !name_it->is_string() ||
        name_it->get_ref<const std::string&>().empty()) {
        fail(unnamed(),
             name_it == o.end() ? "missing \"name\"" : "\"name\" must be a non-empty text");
        return;
    }
    const std::string& name = name_it->get_ref<const std::string&>();
    const std::string path = parent_path.empty() ? name : parent_path + "/" + name;
    const std::string shown = scope_->shown(path);
    // A slash separates the parts of a path, so an object called "A/B" would have the same path as
    // a B under A.
    if (name.find('/') != std::string::npos) {
        fail(shown, "an object name cannot hold \"/\"");
        return;
    }
    // by_path_ and references rest on paths being unique. Equal names under different parents are
    // fine, as their paths differ.
    if (by_path_.count(path)) {
        fail(shown, "another object of the same parent has this name");
        return;
    }
    make_object_named(o, name, parent, path, roots, depth);
}

// The name comes apart from `o` because a template's root object is made under its instance's
// name, not under the one in its own file. That root may itself be an instance, in which case this
// calls make_instance() again in the template's scope.
void SceneBuild::make_object_named(const Json& o, const std::string& name, GameObject* parent,
                                   const std::string& path,
                                   std::vector<std::unique_ptr<GameObject>>* roots, int depth) {
    const std::string shown = scope_->shown(path);
    if (o.contains("template")) {
        make_instance(o, name, path, parent, roots, depth);
        return;
    }

    static const std::unordered_set<std::string> kKeys = {
        "name", "tag", "active", "position", "euler", "scale", "components", "children"};
    // The object is still made after an unknown key, so faults in its components and children come
    // out in the same load.
    for (const auto& [key, value] : o.items())
        if (!kKeys.count(key)) fail(shown, "unknown key " + in_quotes(key));

    auto object = engine_.make_detached(name);
    // Stays valid when the unique_ptr moves to the parent or the roots below, since the object
    // itself does not move. The children are hung on it after that.
    GameObject& ref = *object;
    // make_instance() looks here for the template root it has just asked for, and the second pass
    // resolves references here.
    by_path_.emplace(path, &ref);
    apply_object_keys(o, ref, shown);

    if (auto it = o.find("components"); it != o.end()) {
        if (it->is_array())
            for (std::size_t i = 0; i < it->size(); ++i) make_component(ref, path, (*it)[i], i);
        else
            fail(shown, std::string("\"components\": expected an array, got ") + json_kind(*it));
    }

    if (parent)
        parent->add_child(std::move(object));
    else
        roots->push_back(std::move(object));

    if (auto it = o.find("children"); it != o.end()) {
        if (it->is_array())
            make_objects(*it, &ref, path, nullptr, depth + 1);
        else
            fail(shown, std::string("\"children\": expected an array, got ") + json_kind(*it));
    }
}

// A missing key leaves the object's present value alone. That lets the same code fill a new
// object, lay an instance's keys over those of its template, and apply an override.
void SceneBuild::apply_object_keys(const Json& o, GameObject& ref, const std::string& shown) {
    if (auto it = o.find("tag"); it != o.end()) {
        if (it->is_string())
            ref.set_tag(it->get<std::string>());
        else
            fail(shown, std::string("\"tag\": expected a text, got ") + json_kind(*it));
    }
    if (auto it = o.find("active"); it != o.end()) {
        if (it->is_boolean())
            ref.set_active(it->get<bool>());  // before adoption: only the flag changes
        else
            fail(shown, std::string("\"active\": expected a boolean, got ") + json_kind(*it));
    }
    Vec3 v;
    if (read_pose(o, "position", shown, v)) ref.transform().set_local_position(v);
    if (read_pose(o, "euler", shown, v)) ref.transform().set_local_euler_angles(v);
    if (read_pose(o, "scale", shown, v)) ref.transform().set_local_scale(v);
}

// A template is read and checked once in a build. The result, error included, stays in its slot,
// so a later instance of a broken template reports the same error without reading the file again.
// The name is joined to the folder as it is, so it must have passed is_plain_scene_name(), as
// make_instance() sees to.
const TemplateFile& SceneBuild::load_template(const std::string& name) {
    auto& slot = templates_[name];
    if (slot) return *slot;
    slot = std::make_unique<TemplateFile>();
    TemplateFile& t = *slot;
    t.file = (templates_dir_ / (name + ".json")).string();
    t.parsed = read_parsed(t.file, keep_parsed_);
    if (!t.parsed) {
        t.error = "cannot read the template file " + t.file;
        return t;
    }
    if (!t.parsed->ok) {
        t.error = t.parsed->error;
        return t;
    }
    const Json& json = t.json();
    if (!json.is_object()) {
        t.error = t.file + ": expected a JSON object, got " + json_kind(json);
    } else {
        for (const auto& [key, value] : json.items())
            if (key != "name" && key != "object") {
                t.error = t.file + ": unknown top-level key " + in_quotes(key);
                return t;
            }
        const auto n = json.find("name");
        const auto root = json.find("object");
        // The name written inside must match the file name, so a template copied to a new file
        // without changing its name is refused. The tests that follow let make_instance() read the
        // root's name without checking again.
        if (n == json.end() || !n->is_string() || n->get_ref<const std::string&>() != name)
            t.error = t.file + ": \"name\" must be the template's name " + in_quotes(name);
        else if (root == json.end() || !root->is_object() || !root->contains("name") ||
                 !(*root)["name"].is_string() ||
                 (*root)["name"].get_ref<const std::string&>().empty())
            t.error = t.file + ": \"object\" must be one object with a \"name\"";
    }
    return t;
}

// First the template's root and all below it are made in a scope of their own, under the
// instance's path; then the instance's own keys, overrides, components and children are laid over
// them. Overrides come before those children, so they can reach only objects the template made.
void SceneBuild::make_instance(const Json& o, const std::string& name, const std::string& path,
                               GameObject* parent, std::vector<std::unique_ptr<GameObject>>* roots,
                               int depth) {
    const std::string shown = scope_->shown(path);
    static const std::unordered_set<std::string> kKeys = {
        "name",  "template", "tag",        "active",   "position",
        "euler", "scale",    "components", "children", "overrides"};
    for (const auto& [key, value] : o.items())
        if (!kKeys.count(key)) fail(shown, "unknown key " + in_quotes(key));

    // make_object_named() has already seen this key; asking a const JSON object for a missing key
    // with operator[] is undefined behaviour.
    const Json& t = o["template"];
    if (!t.is_string() || !JsonSceneSource::is_plain_scene_name(t.get_ref<const std::string&>())) {
        fail(shown, "\"template\" must be the plain name of a file in " + templates_dir_.string());
        return;
    }
    const std::string& template_name = t.get_ref<const std::string&>();
    const std::vector<std::string>& chain = scope_->chain;
    // Template A holding B holding A would go on without end, so the second A is refused. The
    // chain holds only the enclosing templates, so the same one may be used many times side by
    // side.
    if (std::find(chain.begin(), chain.end(), template_name) != chain.end()) {
        fail(shown, "template " + in_quotes(template_name) + " instances itself");
        return;
    }
    // An instance written in the scene file sees an empty chain, so sixteen levels are allowed and
    // the seventeenth is refused.
    if (chain.size() >= kMaxTemplateNesting) {
        fail(shown, "templates nested more than " + std::to_string(kMaxTemplateNesting) + " deep");
        return;
    }
    const TemplateFile& file = load_template(template_name);
    if (!file.error.empty()) {
        fail(shown, "template " + in_quotes(template_name) + ": " + file.error);
        return;
    }

    // The template's own objects, read in the template's scope under the instance's name.
    const Json& root = file.json()["object"];
    const std::string& root_name = root["name"].get_ref<const std::string&>();
    Scope inner{file.file, root_name, path, "", chain};
    inner.chain.push_back(template_name);
    // In nested templates the path is the full scene path, while the file named is the one
    // directly above, where the instance is written.
    inner.note = " (instanced as " + path + " by " + scope_->file + ")";
    scopes_.push_back(std::move(inner));
    const Scope* outer = scope_;
    scope_ = &scopes_.back();
    // The template root takes the instance's name; the rest of it is read as written.
    const std::size_t errors_before = errors_.size();
    make_object_named(root, name, parent, path, roots, depth);
    scope_ = outer;
    GameObject* made = by_path_.count(path) ? by_path_[path] : nullptr;
    // After a fault inside the template the instance's own keys are skipped: overrides of objects
    // that were not made would only add faults that follow from the first. `made` is null when the
    // root was not made at all, for example because it is an instance of a template that could not
    // be loaded.
    if (!made || errors_.size() != errors_before) return;

    // The instance's own keys, in the instancing file's scope, over the template's.
    apply_object_keys(o, *made, shown);
    if (auto it = o.find("overrides"); it != o.end()) apply_overrides(*it, path);
    if (auto it = o.find("components"); it != o.end()) {
        // Faults count on from the components already there: if the object has two, the first one
        // added here is called component 2.
        if (it->is_array())
            for (std::size_t i = 0; i < it->size(); ++i)
                make_component(*made, path, (*it)[i], made->components().size());
        else
            fail(shown, std::string("\"components\": expected an array, got ") + json_kind(*it));
    }
    // These share paths with the children the template gave its root, so repeating one of their
    // names is a fault.
    if (auto it = o.find("children"); it != o.end()) {
        if (it->is_array())
            make_objects(*it, made, path, nullptr, depth + 1);
        else
            fail(shown, std::string("\"children\": expected an array, got ") + json_kind(*it));
    }
}

// A fault skips the entry it is in and the others are still applied. Tag, active flag and pose
// change at once, while component fields are queued for the second pass, because they may refer to
// objects not made yet.
void SceneBuild::apply_overrides(const Json& overrides, const std::string& path) {
    const std::string shown = scope_->shown(path);
    if (!overrides.is_object()) {
        fail(shown, std::string("\"overrides\": expected an object of paths, got ") +
                        json_kind(overrides));
        return;
    }
    static const std::unordered_set<std::string> kKeys = {"tag",   "active", "position",
                                                          "euler", "scale",  "components"};
    // For an instance at "City/Shop" the key "Door/Knob" reaches "City/Shop/Door/Knob". The name
    // of the template's root is not part of the key.
    for (const auto& [relative, patch] : overrides.items()) {
        // "" is the instance itself; other keys are paths below it.
        const std::string target = relative.empty() ? path : path + "/" + relative;
        const std::string where = shown + ": override " + in_quotes(relative);
        const auto found = by_path_.find(target);
        if (found == by_path_.end()) {
            fail(where, "the template has no object at this path");
            continue;
        }
        if (!patch.is_object()) {
            fail(where, std::string("expected an object, got ") + json_kind(patch));
            continue;
        }
        // All unknown keys are reported before the entry is skipped, so a misspelt key does not
        // leave the object partly changed.
        bool keys_ok = true;
        for (const auto& [key, value] : patch.items())
            if (!kKeys.count(key)) {
                fail(where, "unknown key " + in_quotes(key));
                keys_ok = false;
            }
        if (!keys_ok) continue;
        GameObject& object = *found->second;
        apply_object_keys(patch, object, where);
        const auto comps = patch.find("components");
        if (comps == patch.end()) continue;
        if (!comps->is_object()) {
            fail(where, std::string("\"components\": expected an object of classes, got ") +
                            json_kind(*comps));
            continue;
        }
        // scope_ is the instancing file's here and is queued with the fields, so object paths
        // among these values are read as that file's paths, not as the template's.
        for (const auto& [class_name, fields] : comps->items()) {
            // Components are keyed by class, so where an object has two of one class, only the one
            // find_component() returns can be overridden.
            Component* component = object.find_component(class_name);
            if (!component) {
                fail(where, "the object has no " + class_name + " component");
                continue;
            }
            // assign_fields() passes over "class", so without this test such a key would go
            // unnoticed.
            if (!fields.is_object() || fields.contains("class")) {
                fail(where + " (" + class_name + ")", "expected an object of fields");
                continue;
            }
            if (auto e = fields.find("enabled"); e != fields.end()) {
                if (e->is_boolean())
                    component->set_enabled(e->get<bool>());  // detached: only the flag changes
                else
                    fail(where + " (" + class_name + ")",
                         std::string("\"enabled\": expected a boolean, got ") + json_kind(*e));
            }
            // Set after the template's own values: pending components run in order.
            pending_.push_back({component, &fields, where + " (" + class_name + ")", scope_});
        }
    }
}

// Reads only "class" and "enabled" now and queues the JSON for the rest, because fields may refer
// to objects further down the file. A component that cannot be made is reported and left out, and
// the object goes on without it.
void SceneBuild::make_component(GameObject& object, const std::string& path, const Json& c,
                                std::size_t index) {
    const std::string shown = scope_->shown(path);
    const auto unnamed = [&] { return shown + " (component " + std::to_string(index) + ")"; };
    if (!c.is_object()) {
        fail(unnamed(), std::string("expected an object, got ") + json_kind(c));
        return;
    }
    const auto class_it = c.find("class");
    if (class_it == c.end() || !class_it->is_string()) {
        fail(unnamed(), class_it == c.end() ? "missing \"class\"" : "\"class\" must be a text");
        return;
    }
    const std::string& class_name = class_it->get_ref<const std::string&>();
    const std::string where = shown + " (" + class_name + ")";
    const ClassInfo* info = ClassRegistry::global().find(class_name);
    if (!info) {
        fail(where, "unknown class " + in_quotes(class_name));
        return;
    }
    auto component = ClassRegistry::global().create(*info);
    if (!component) {
        fail(where, "class " + in_quotes(class_name) + " cannot be created from a scene");
        return;
    }
    if (auto it = c.find("enabled"); it != c.end()) {
        if (it->is_boolean())
            component->set_enabled(it->get<bool>());  // not attached yet: only the flag changes
        else
            fail(where, std::string("\"enabled\": expected a boolean, got ") + json_kind(*it));
    }
    // The object owns the component from here on; the queue keeps its address together with the
    // scope of the file that wrote it.
    Component& added = object.add_component(std::move(component));
    pending_.push_back({&added, &c, where, scope_});
}

// Needs a complete by_path_, so build() calls it only after the first pass ended without a fault.
// Entries are taken in the order they were queued: a template's own value is set first, and the
// override queued after it replaces it.
void SceneBuild::assign_fields() {
    for (const PendingComponent& p : pending_) {
        scope_ = p.scope;  // the file that wrote these values: its paths and its name in faults
        const ClassInfo& info = *p.component->class_info();
        for (const auto& [key, value] : p.json->items()) {
            // Both were dealt with when the component was made or overridden, and are not fields.
            if (key == "class" || key == "enabled") continue;
            const FieldInfo* field = info.find_field(key);
            if (!field) {
                fail(p.where, "unknown field " + in_quotes(key) + " of class " + info.name);
                continue;
            }
            Value converted;
            // convert() shapes the JSON and resolves paths; assign() can still refuse the result.
            // Both return an empty text for success, and a fault in one field does not keep the
            // next from being tried.
            std::string err = convert(field->type, field->type.list, value, converted);
            if (err.empty()) err = field->assign(*p.component, converted);
            if (!err.empty()) fail(p.where, "field " + in_quotes(key) + ": " + err);
        }
    }
    // Later faults are then reported under the scene file's name again.
    scope_ = &scopes_.front();
}

// `j` must be a text, which the callers test first: get_ref() throws on any other type.
std::string SceneBuild::resolve_path(const Json& j, GameObject*& out) const {
    const std::string& written = j.get_ref<const std::string&>();
    std::string path;
    if (!scope_->scene_path(written, path))
        return "unknown object path " + in_quotes(written) +
               " (a template names only its own objects)";
    // Objects from templates are indexed too, so the scene file can name one by its full path, as
    // in "City/Shop/Door".
    const auto it = by_path_.find(path);
    if (it == by_path_.end()) return "unknown object path " + in_quotes(written);
    out = it->second;
    return {};
}

// Null gives an empty Value, "Canvas/Garage" the object, and {"path": "Canvas/Garage",
// "component": "Garaje"} that object's component. Without "component" the last form means the same
// as the plain text. A plain text gives an object even for a component field; what becomes of it
// there is up to assign().
std::string SceneBuild::convert_reference(const Json& j, Value& out) const {
    if (j.is_null()) {
        out = Value();
        return {};
    }
    if (j.is_string()) {
        GameObject* o = nullptr;
        if (auto err = resolve_path(j, o); !err.empty()) return err;
        out = Value(Value::ObjectRef{o});
        return {};
    }
    if (j.is_object()) {
        for (const auto& [key, value] : j.items())
            if (key != "path" && key != "component")
                return "unknown key " + in_quotes(key) + " in a reference";
        const auto path = j.find("path");
        const auto component = j.find("component");
        if (path == j.end() || !path->is_string()) return "a reference needs \"path\" as a text";
        GameObject* o = nullptr;
        if (auto err = resolve_path(*path, o); !err.empty()) return err;
        if (component == j.end()) {
            out = Value(Value::ObjectRef{o});
            return {};
        }
        if (!component->is_string()) return "\"component\" must be a class name";
        const std::string& class_name = component->get_ref<const std::string&>();
        if (Component* c = o->find_component(class_name)) {
            out = Value(Value::ComponentRef{c});
            return {};
        }
        return "object " + in_quotes(path->get_ref<const std::string&>()) + " has no " +
               class_name + " component";
    }
    out = plain_value(j);  // the field's own conversion names the wrong kind
    return {};
}

// `as_list` is passed apart from the type so that a list can convert its elements by calling this
// again with the same type and the flag off. Going by type.list there would demand an array inside
// the array. The first bad element ends the conversion and is named by its index from 0.
std::string SceneBuild::convert(const FieldType& type, bool as_list, const Json& j,
                                Value& out) const {
    if (as_list) {
        if (!j.is_array()) return std::string("expected an array, got ") + json_kind(j);
        ValueList items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            Value item;
            const std::string err = convert(type, false, j[i], item);
            if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
            items.push_back(std::move(item));
        }
        out = Value(std::move(items));
        return {};
    }
    switch (type.kind) {
        case FieldKind::Object:
        case FieldKind::Component:
            return convert_reference(j, out);
        case FieldKind::Colour:
            // A colour written as an array of numbers is not handled here; it leaves the switch
            // and goes through plain_value() below.
            if (j.is_string()) {
                Value::Numbers n;
                if (!parse_hex_colour(j.get<std::string>(), n))
                    return "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " +
                           in_quotes(j.get<std::string>());
                out = Value(std::move(n));
                return {};
            }
            break;
        case FieldKind::Actions:
            return convert_actions(j, out);
        default:
            break;
    }
    // plain_value() would turn [] into an empty ValueList. Vectors and colours are made of
    // numbers, so they get an empty Numbers instead.
    if (j.is_array() && j.empty() &&
        (type.kind == FieldKind::Vector2 || type.kind == FieldKind::Vector3 ||
         type.kind == FieldKind::Colour)) {
        out = Value(Value::Numbers{});
        return {};
    }
    out = plain_value(j);
    return {};
}

// Turns an action into a list of three: the target, the operation's name and the argument, which
// is an empty Value when none is written. The first fault ends the whole conversion, so a field
// reports one faulty action at a time.
std::string SceneBuild::convert_actions(const Json& j, Value& out) const {
    if (!j.is_array()) return std::string("expected an array of actions, got ") + json_kind(j);
    static const std::unordered_set<std::string> kKeys = {"target", "op", "component", "arg"};
    ValueList calls;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& a = j[i];
        const std::string at = "action " + std::to_string(i) + ": ";
        if (!a.is_object()) return at + "expected an object, got " + json_kind(a);
        for (const auto& [key, value] : a.items())
            if (!kKeys.count(key)) return at + "unknown key " + in_quotes(key);
        const auto target = a.find("target");
        const auto op = a.find("op");
        if (target == a.end() || !target->is_string())
            return at + "\"target\" must be an object path";
        if (op == a.end() || !op->is_string()) return at + "\"op\" must be an operation name";
        GameObject* o = nullptr;
        if (auto err = resolve_path(*target, o); !err.empty()) return at + err;
        const std::string& op_name = op->get_ref<const std::string&>();

        // Pick the target the way the action will run, to check the argument against the
        // operation: an argument for an operation that takes none is a scene mistake.
        Value target_value(Value::ObjectRef{o});
        // Stays null when the operation is not found. That is not reported here: both argument
        // checks are skipped and the action is stored as written.
        const OpInfo* found = nullptr;
        if (auto comp = a.find("component"); comp != a.end()) {
            if (!comp->is_string()) return at + "\"component\" must be a class name";
            const std::string& class_name = comp->get_ref<const std::string&>();
            Component* picked = o->find_component(class_name);
            if (!picked)
                return at + "object " + in_quotes(target->get_ref<const std::string&>()) +
                       " has no " + class_name + " component";
            target_value = Value(Value::ComponentRef{picked});
            found = picked->class_info()->find_op(op_name);
        } else {
            // The target stays the object itself. find_object_op() is asked only for what argument
            // the operation takes, and the runner it gives is not stored.
            LiveObject* runner = nullptr;
            found = find_object_op(*o, op_name, runner);
        }
        const auto arg = a.find("arg");
        // What counts is that the key is there, not its value: "arg": null meets the need of an
        // operation with an argument and is a fault for one without.
        if (found && found->arg == ArgKind::None && arg != a.end())
            return at + "operation " + op_name + " takes no argument";
        if (found && found->arg != ArgKind::None && arg == a.end())
            return at + "operation " + op_name + " needs an argument";
        calls.push_back(Value(
            ValueList{target_value, Value(op_name), arg == a.end() ? Value() : plain_value(*arg)}));
    }
    out = Value(std::move(calls));
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------

JsonSceneSource::JsonSceneSource(std::filesystem::path assets_dir)
    : scenes_dir_(std::move(assets_dir) / "scenes") {
    // Any fault leaves its text in build_list_error_ and build_ empty, because the names are
    // gathered in a local list and moved over only when all of them have passed.
    const std::filesystem::path file = scenes_dir_ / "build.json";
    std::string text;
    if (!read_file(file, text)) {
        build_list_error_ = file.string() + ": cannot read the build list";
        return;
    }
    Json j;
    if (!parse_json_text(text, file.string(), j, build_list_error_)) return;
    const auto scenes = j.is_object() ? j.find("scenes") : j.end();
    // A size of 1 means that "scenes" is the only key, so any other key beside it is a fault.
    if (!j.is_object() || scenes == j.end() || !scenes->is_array() || j.size() != 1) {
        build_list_error_ = file.string() + ": expected {\"scenes\": [names...]}";
        return;
    }
    std::vector<std::string> names;
    for (const Json& s : *scenes) {
        if (!s.is_string() || !is_plain_scene_name(s.get<std::string>())) {
            build_list_error_ =
                file.string() + ": " + json_for_message(s) + " is not a plain scene name";
            return;
        }
        // An index has to stand for one scene, and index_of() would find only the first of two
        // equal names.
        if (std::find(names.begin(), names.end(), s.get<std::string>()) != names.end()) {
            build_list_error_ = file.string() + ": scene " + json_for_message(s) + " is listed twice";
            return;
        }
        names.push_back(s.get<std::string>());
    }
    build_ = std::move(names);
}

bool JsonSceneSource::is_plain_scene_name(std::string_view name) {
    // "build" is reserved because build.json, the build list, lies in the same folder as the
    // scenes. Template names have to pass this test too.
    if (name.empty() || name == "build" || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would be
    // negative there and count as control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

// Only joins the parts; has_scene() and build() test the name before they use the result.
std::filesystem::path JsonSceneSource::scene_file(std::string_view name) const {
    return scenes_dir_ / (std::string(name) + ".json");
}

// The position in build.json, or -1 for a scene that is not listed. Such a scene can still be
// built from its file and then carries -1 as its build index.
int JsonSceneSource::index_of(std::string_view name) const {
    const auto it = std::find(build_.begin(), build_.end(), name);
    return it == build_.end() ? -1 : static_cast<int>(it - build_.begin());
}

// The reverse of index_of(). An index outside the list, the -1 of an unlisted scene included,
// gives an empty name.
std::string JsonSceneSource::name_at(int index) const {
    if (index < 0 || index >= static_cast<int>(build_.size())) return {};
    return build_[static_cast<std::size_t>(index)];
}

// A listed scene counts without a look at the disk; if its file is missing, build() reports that.
// For the others the error_code form of is_regular_file() returns false where the plain form could
// throw.
bool JsonSceneSource::has_scene(std::string_view name) const {
    if (index_of(name) >= 0) return true;
    std::error_code ec;
    return is_plain_scene_name(name) && std::filesystem::is_regular_file(scene_file(name), ec);
}

std::optional<PreparedScene> JsonSceneSource::build(Engine& engine, std::string_view name,
                                                    std::string& error) {
    if (!is_plain_scene_name(name)) {
        error = "scene name " + in_quotes(name) + " is not a plain file name in " +
                scenes_dir_.string();
        return std::nullopt;
    }
    const std::filesystem::path file = scene_file(name);
    // The templates folder lies beside the scenes folder, both under the assets folder.
    SceneBuild b(engine, file.string(), scenes_dir_.parent_path() / "templates", keep_parsed_);
    // Held until the function returns: queued components point into this JSON, and when parsed
    // files are not kept nothing else owns it.
    const std::shared_ptr<const ParsedFile> parsed = read_parsed(file, keep_parsed_);
    if (!parsed) {
        b.fail("", "cannot read the scene file");
        error = b.error_text();
        return std::nullopt;
    }
    if (!parsed->ok) {
        error = parsed->error;
        return std::nullopt;
    }
    const Json& j = parsed->json;

    PreparedScene scene;
    scene.build_index = index_of(name);
    if (!j.is_object()) {
        b.fail("", std::string("expected a JSON object, got ") + json_kind(j));
    } else {
        // Faults in the top-level keys do not stop the objects from being made, so both kinds are
        // reported together.
        for (const auto& [key, value] : j.items())
            if (key != "name" && key != "objects")
                b.fail("", "unknown top-level key " + in_quotes(key));
        const auto n = j.find("name");
        if (n == j.end() || !n->is_string())
            b.fail("", "\"name\" must be the scene's name as a text");
        else if (n->get_ref<const std::string&>() != name)
            b.fail("",
                   "\"name\" is " + json_for_message(*n) + " but the file is the scene " + in_quotes(name));
        const auto objects = j.find("objects");
        if (objects == j.end() || !objects->is_array())
            b.fail("", "\"objects\" must be an array of objects");
        else
            b.make_objects(*objects, nullptr, "", &scene.roots);
    }
    // Fields refer to any object of the file, so they are set once every object exists.
    if (!b.failed()) b.assign_fields();
    // Asked a second time because assign_fields() may have added faults of its own.
    if (b.failed()) {
        error = b.error_text();
        return std::nullopt;  // the detached objects go with `scene`: none of them ever ran
    }
    scene.name = std::string(name);
    return scene;
}

}  // namespace fb
