/*
 * Drives the engine and the key-value store from lines of text, answering each command with one
 * line of JSON. Console::execute splits a line into words, looks the first one up in the built-in
 * table and then among the added commands, and merges what the handler returns into an answer that
 * starts as ok:true. Handlers report trouble by throwing: execute turns the exception into
 * ok:false with its text and counts it, with failed asserts counted apart. The `advance` and
 * `frames` commands move the game on through run_frame in fixed steps. run_console_session feeds
 * lines in until the input ends or a quit is asked for, then makes an exit code from the two
 * counters.
 */
#include "app/console.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/store/store.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/input_mode.h"

namespace fb {

namespace {

using json = nlohmann::ordered_json;

// A command that cannot run as written: its answer is ok:false with this text.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An assert-... check that did not hold.
class AssertFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Longest stretch `advance` and `frames` run in one command, so a typo cannot hang a script.
constexpr double kMaxAdvanceSeconds = 24 * 60 * 60;
// The same day counted at 60 frames a second: 86400 * 60 = 5,184,000 frames.
constexpr long long kMaxFrames = static_cast<long long>(kMaxAdvanceSeconds * 60);

// Quotes inside the text are not escaped here. The results go into messages, and dump escapes them
// when the answer is written.
std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// --- Words of a command line -----------------------------------------------------------------

struct Word {
    // The word as the command sees it, with its outer quotes and escapes already removed.
    std::string text;
    std::size_t begin = 0;  // offset in the line where the word (or its opening quote) starts
    // Tells a typed "" from no word at all, and lets Args::rest decide between the unquoted text
    // and the raw line.
    bool was_quoted = false;
};

// Splits on spaces and tabs; "double quotes" keep spaces, with \" and \\ inside them.
std::vector<Word> split_words(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    // A carriage return is not a blank, so one left at the end of a line would stick to its last
    // word. run_console_session removes it before the line gets here.
    const auto blank = [&](std::size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    while (i < line.size()) {
        while (i < line.size() && blank(i)) ++i;
        // Blanks at the end of the line lead here. Going on would read past the end.
        if (i >= line.size()) break;
        Word w;
        w.begin = i;
        // A quote opens a quoted word only as its first character: in a"b it is an ordinary
        // character and stays in the text.
        if (line[i] == '"') {
            w.was_quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char ch = line[i++];
                if (ch == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character is kept, so "a\"b\\c\d" gives a"b\c\d.
                // The second character is taken here, which keeps an escaped quote from closing
                // the word.
                if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    ch = line[i++];
                w.text += ch;
            }
            if (!closed) throw CommandError("unterminated quote in the command line");
            // Text glued to a closing quote, as in "a"b, is refused because it could mean one word
            // or two.
            if (i < line.size() && !blank(i))
                throw CommandError("a closing quote must be followed by a space");
        } else {
            while (i < line.size() && !blank(i)) w.text += line[i++];
        }
        // An empty pair of quotes is pushed too, as a word with empty text, so it counts as an
        // argument.
        words.push_back(std::move(w));
    }
    return words;
}

// The arguments of one command (the words after its name).
class Args {
  public:
    // `words` must hold at least the command name and come from this same `line`, since rest()
    // uses their offsets into it. The line and the usage are kept as views, so both must outlive
    // the Args.
    Args(std::string_view line, std::vector<Word> words, std::string_view usage)
        : line_(line), words_(std::move(words)), usage_(usage) {}

    // The command name is not counted. On an empty list the unsigned subtraction would wrap around
    // to a huge number.
    std::size_t count() const { return words_.size() - 1; }
    // Index 0 is the first word after the command name. A missing argument throws
    // std::out_of_range, which execute would answer with a library message, so handlers call
    // expect first to give the usage instead.
    const std::string& word(std::size_t i) const { return words_.at(i + 1).text; }
    /// Everything from argument i to the end of the line, as typed; a single quoted word is
    /// taken without its quotes (so "" gives an empty text and quotes keep outer spaces).
    std::string rest(std::size_t i) const {
        // Leaving out the text is the same as giving an empty one: `set-text KEY` stores "".
        if (i >= count()) return {};
        const Word& w = words_[i + 1];
        // This holds only when the quoted word is the last one. For `press "a b"` the result is a
        // b, but for `press "a b" c` it is the raw "a b" c with its quotes.
        if (i + 1 == count() && w.was_quoted) return w.text;
        std::string_view r = line_.substr(w.begin);
        while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.remove_suffix(1);
        return std::string(r);
    }
    // Throws, so code after a call to it does not run.
    [[noreturn]] void usage() const { throw CommandError("usage: " + std::string(usage_)); }
    // Both bounds are inclusive. Commands that end in free text pass SIZE_MAX as the upper one,
    // because the text may split into any number of words.
    void expect(std::size_t min, std::size_t max) const {
        if (count() < min || count() > max) usage();
    }

    long long integer(std::size_t i, long long min, long long max) const {
        const std::string& s = word(i);
        long long v = 0;
        // from_chars skips no spaces and takes no plus sign, so +5 is refused. For 12x it stops at
        // the x, which the check of `end` catches, and a number too big for long long comes back
        // as an error code.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size())
            throw CommandError("expected a whole number, got " + in_quotes(s));
        if (v < min || v > max)
            throw CommandError("number " + s + " is out of range " + std::to_string(min) + ".." +
                               std::to_string(max));
        return v;
    }
    double number(std::size_t i, double min, double max) const {
        const std::string& s = word(i);
        double v = 0;
        // from_chars also reads words such as inf and nan as numbers, hence the isfinite test. A
        // NaN would pass the range check below, since both of its comparisons are false.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
            throw CommandError("expected a number, got " + in_quotes(s));
        if (v < min || v > max) {
            char buf[96];
            // snprintf cuts the message to the buffer, so a very long number in the command gives
            // a shortened text and no overflow.
            std::snprintf(buf, sizeof buf, "number %s is out of range %g..%g", s.c_str(), min, max);
            throw CommandError(buf);
        }
        return v;
    }
    // The match is exact and case-sensitive, and a word that is neither of the two throws.
    bool choice(std::size_t i, std::string_view yes, std::string_view no) const {
        if (word(i) == yes) return true;
        if (word(i) == no) return false;
        throw CommandError("expected " + std::string(yes) + " or " + std::string(no) + ", got " +
                           in_quotes(word(i)));
    }

  private:
    std::string_view line_;
    std::vector<Word> words_;
    std::string_view usage_;
};

// --- Rendering engine values as JSON -----------------------------------------------------------

json value_json(const Value& v, FieldKind kind) {
    if (v.is<bool>()) return v.as<bool>();
    if (v.is<double>()) {
        const double d = v.as<double>();
        // The value arrives as a double, so an Int field is turned back into a whole number and
        // prints as 3, not 3.0. The limit lies just under 2^53 (about 9.007e15), up to which a
        // double holds whole numbers exactly. Larger values, infinity and NaN fail the test and
        // stay doubles.
        if (kind == FieldKind::Int && std::abs(d) < 9.0e15) return static_cast<long long>(d);
        return d;
    }
    if (v.is<std::string>()) return v.as<std::string>();
    if (v.is<Value::Numbers>()) return v.as<Value::Numbers>();
    if (v.is<Value::ObjectRef>()) {
        GameObject* o = v.as<Value::ObjectRef>().object;
        // A reference that points at nothing becomes null; otherwise the object's path stands for
        // it, in the form that the other commands take.
        return o ? json(o->path()) : json(nullptr);
    }
    if (v.is<Value::ComponentRef>()) {
        Component* c = v.as<Value::ComponentRef>().component;
        if (!c) return nullptr;
        // The path alone would not say which of the object's components is meant, so the class
        // goes with it.
        return json{{"path", c->game_object().path()}, {"component", std::string(c->class_name())}};
    }
    if (v.is<ValueList>()) {
        json out = json::array();
        // The kind of the list's field is handed down, so the elements of a whole-number list
        // print without a fraction as well.
        for (const Value& item : v.as<ValueList>()) out.push_back(value_json(item, kind));
        return out;
    }
    return nullptr;
}

json vec_json(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// The serial is the number that `log-since` takes, so a script can go on from a line it has
// already seen.
json log_line_json(const Log::Entry& e) {
    return json{{"serial", e.serial},
                {"frame", e.frame},
                {"level", Log::level_name(e.level)},
                {"text", e.text}};
}

// Numbers equal within a small relative tolerance (fields hold floats); the rest exactly.
bool same_json(const json& a, const json& b) {
    // Both sides are compared as doubles, so a typed 3 matches a field that holds 3.0.
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The tolerance is relative above 1 and a flat 0.0001 below it: 1000 matches 1000.05
        // (limit about 0.1) and 0 matches 0.00005, but 1 does not match 1.001. A float 0.1 widened
        // to double is 0.100000001..., which an exact test would refuse.
        return std::abs(x - y) <= 1e-4 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_json(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        // With equal sizes, finding each key of `a` in `b` proves the key sets equal. The order of
        // the keys does not matter here, while == on ordered objects would compare it. The
        // contains test must come first, because reading a missing key from a const object is not
        // allowed.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !same_json(it.value(), b[it.key()])) return false;
        return true;
    }
    return a == b;
}

// An indent of -1 keeps the answer on one line, which the one-answer-per-line protocol rests on.
// Bytes that are not valid UTF-8 are replaced instead of throwing, and execute calls this outside
// its try block, so a throw would end the session.
std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// --- Finding things ---------------------------------------------------------------------------

GameObject& object_at(Engine& e, std::string_view path) {
    // An empty path can get here when the user types "" as the argument.
    if (path.empty()) throw CommandError("an object path is needed");
    GameObject* o = e.find(path);
    if (!o) throw CommandError("no object at " + in_quotes(path));
    return *o;
}

// The reference points into the global registry, so callers do not own it.
const ClassInfo& described_class(std::string_view name) {
    const ClassInfo* info = ClassRegistry::global().find(name);
    if (!info) throw CommandError("unknown class " + in_quotes(name));
    return *info;
}

// The class name is checked before the object is searched, so a misspelt class is answered with
// "unknown class" and not with a missing component.
Component& component_of(GameObject& o, std::string_view class_name) {
    described_class(class_name);
    if (Component* c = o.find_component(class_name)) return *c;
    throw CommandError("object " + in_quotes(o.path()) + " has no " + std::string(class_name) +
                       " component");
}

// "a, b, c" from the names of a class's fields or operations, for error messages.
template <class Described>
std::string names_of(const std::vector<Described>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item.name;
    return out.empty() ? "none" : out;
}

// Shared by `field` and `assert-field`, so the value a script checks is rendered just as the one
// it can print. Path, class and field are checked in that order, and the first one that fails
// gives the error.
json read_field(Engine& e, std::string_view path, std::string_view class_name,
                std::string_view field_name) {
    Component& c = component_of(object_at(e, path), class_name);
    const ClassInfo& info = described_class(class_name);
    const FieldInfo* field = info.find_field(field_name);
    if (!field)
        throw CommandError("class " + std::string(class_name) + " has no field " +
                           in_quotes(field_name) + " (fields: " + names_of(info.fields) + ")");
    return value_json(field->read(c), field->type.kind);
}

// A key that is not in this table cannot be used from the console. The names are matched with
// their case, and the error for an unknown key lists them in this order.
const struct KeyName {
    const char* name;
    Key key;
} kKeyNames[] = {{"R", Key::R},         {"LeftShift", Key::LeftShift},
                 {"Back", Key::Back},   {"Space", Key::Space},
                 {"Enter", Key::Enter}, {"Left", Key::Left},
                 {"Right", Key::Right}, {"Up", Key::Up},
                 {"Down", Key::Down},   {"F11", Key::F11},
                 {"F12", Key::F12},
                 {"W", Key::W},         {"A", Key::A},
                 {"S", Key::S},         {"D", Key::D},
                 {"C", Key::C}};

// The list for the error message is built during the search, so it is complete exactly when
// nothing has matched.
Key key_named(const std::string& name) {
    std::string all;
    for (const auto& k : kKeyNames) {
        if (name == k.name) return k.key;
        all += (all.empty() ? "" : ", ") + std::string(k.name);
    }
    throw CommandError("unknown key " + in_quotes(name) + " (keys: " + all + ")");
}

// Read anew for each press, so a size set with `device screen` counts from the next press on.
Vec2 screen_size(Engine& e) {
    return {static_cast<float>(e.device().screen_width),
            static_cast<float>(e.device().screen_height)};
}

// --- The commands -----------------------------------------------------------------------------

// What a command answers besides "ok": usually {"value": ...}, or nothing.
using Reply = json;
Reply value(json v) {
    return json{{"value", std::move(v)}};
}
// An empty object, not null: execute walks over the members of the reply, and here it finds none
// to add.
Reply nothing() {
    return json::object();
}

// The check comes before each frame, so a quit asked for by the game ends the run early. The
// answer is the number of frames really run, which may be below the number asked for.
Reply run_frames(Console& c, long long frames) {
    long long run = 0;
    while (run < frames && !c.finished()) {
        c.run_frame();
        ++run;
    }
    return value(run);
}

json scene_json(const Engine& e) {
    return json{{"name", e.active_scene_name()}, {"index", e.active_scene_index()}};
}

Reply cmd_load(Console& c, const Args& a) {
    a.expect(1, 1);
    Engine& e = c.engine();
    // Taken before the load, so that the search below finds an error this load has logged and not
    // an older one.
    const auto serial = e.log().next_serial();
    const std::string& scene = a.word(0);
    // A plain number that names no scene is a build index.
    const bool by_index = !scene.empty() &&
                          scene.find_first_not_of("0123456789") == std::string::npos &&
                          !(e.scene_source() && e.scene_source()->has_scene(scene));
    const bool loaded =
        by_index ? e.load_scene(static_cast<int>(a.integer(0, 0, 1 << 20))) : e.load_scene(scene);
    if (!loaded) {
        const Log::Entry* why = e.log().first_error_since(serial);
        throw CommandError(why ? why->text : "cannot load scene " + in_quotes(a.word(0)));
    }
    return value(scene_json(e));
}

Reply cmd_scene(Console& c, const Args& a) {
    a.expect(0, 0);
    return value(scene_json(c.engine()));
}

Reply cmd_advance(Console& c, const Args& a) {
    a.expect(1, 1);
    const double seconds = a.number(0, 0, kMaxAdvanceSeconds);
    // Part of a frame counts as a whole one, so a quotient of 30.2 gives 31 frames. The small
    // subtraction absorbs rounding in the division: 30.0000000001 gives 30, not 31. Zero seconds
    // gives zero frames.
    const auto frames = static_cast<long long>(std::ceil(seconds / Console::kFrameSeconds - 1e-6));
    return run_frames(c, frames);
}

Reply cmd_frames(Console& c, const Args& a) {
    a.expect(1, 1);
    return run_frames(c, a.integer(0, 0, kMaxFrames));
}

// Turns the error text of a failed press into a CommandError, for `press`, `down` and `up` alike.
Reply press_reply(const ui::PressResult& r) {
    if (!r.ok) throw CommandError(r.error);
    return nothing();
}

// The path runs to the end of the line, so one with spaces needs no quotes. Commands that take
// more arguments after the path need it quoted.
Reply cmd_press(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    return press_reply(ui::press_by_path(c.engine(), a.rest(0), screen_size(c.engine())));
}

// Leaves the release to a separate `up`, so a script can run frames in between.
Reply cmd_down(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    return press_reply(ui::pointer_down_by_path(c.engine(), a.rest(0), screen_size(c.engine())));
}

Reply cmd_up(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    return press_reply(ui::pointer_up_by_path(c.engine(), a.rest(0), screen_size(c.engine())));
}

Reply cmd_key(Console& c, const Args& a) {
    a.expect(2, 2);
    const Key key = key_named(a.word(0));
    // A word other than down or up throws inside the condition, before the input is touched.
    if (a.choice(1, "down", "up"))
        c.engine().input().press_key(key);
    else
        c.engine().input().release_key(key);
    return nothing();
}

Reply cmd_pointer(Console& c, const Args& a) {
    a.expect(3, 3);
    const double big = 1e6;
    // All three arguments are read before set_pointer is called, so a bad one leaves the pointer
    // as it was.
    const Vec2 at{static_cast<float>(a.number(0, -big, big)),
                  static_cast<float>(a.number(1, -big, big))};
    c.engine().input().set_pointer(at, a.choice(2, "down", "up"));
    return nothing();
}

Reply cmd_mouse(Console& c, const Args& a) {
    a.expect(2, 2);
    const double big = 1e6;
    c.engine().input().add_mouse_motion(
        {static_cast<float>(a.number(0, -big, big)), static_cast<float>(a.number(1, -big, big))});
    return nothing();
}

Reply cmd_set_int(Console& c, const Args& a) {
    a.expect(2, 2);
    // The limits are those of the 32-bit type in the store, so the cast below cannot change the
    // value.
    const auto v = a.integer(1, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max());
    c.store().set_int(a.word(0), static_cast<std::int32_t>(v));
    return value(v);
}

Reply cmd_set_text(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    const std::string text = a.rest(1);
    c.store().set_text(a.word(0), text);
    return value(text);
}

Reply cmd_get_int(Console& c, const Args& a) {
    a.expect(1, 1);
    return value(c.store().get_int(a.word(0)));
}

Reply cmd_get_text(Console& c, const Args& a) {
    a.expect(1, 1);
    return value(c.store().get_text(a.word(0)));
}

Reply cmd_keys(Console& c, const Args& a) {
    a.expect(0, 0);
    // The store lists each key once, in order: append, since the ordered object's operator[]
    // searches every key before it (quadratic over a large saved game).
    json out = json::object();
    auto& members = out.get_ref<json::object_t&>();
    for (auto& entry : c.store().entries())
        members.emplace_back(std::move(entry.key), entry.is_text ? json(std::move(entry.text_value))
                                                                 : json(entry.int_value));
    return value(std::move(out));
}

Reply cmd_active(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    GameObject& o = object_at(c.engine(), a.rest(0));
    // The two flags can differ, so both are given; `assert-active` tests the second.
    return value(
        json{{"active_self", o.active_self()}, {"active_in_hierarchy", o.active_in_hierarchy()}});
}

Reply cmd_enabled(Console& c, const Args& a) {
    a.expect(2, 2);
    return value(component_of(object_at(c.engine(), a.word(0)), a.word(1)).enabled());
}

// Used by `text` and `assert-text`. The reference points into the component, so it must not be
// kept beyond the command.
const ui::Text& text_of(Engine& e, std::string_view path) {
    GameObject& o = object_at(e, path);
    const auto* text = o.get_component<ui::Text>();
    if (!text) throw CommandError("object " + in_quotes(o.path()) + " has no Text component");
    return *text;
}

Reply cmd_text(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    return value(text_of(c.engine(), a.rest(0)).text);
}

Reply cmd_transform(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    const Transform& t = object_at(c.engine(), a.rest(0)).transform();
    const glm::mat4 m = t.world_matrix();
    // The first three columns of the world matrix are the object's axes, and their lengths are the
    // scale along them. A length has no sign, so a mirrored axis of -2 shows as 2 here, while
    // local_scale keeps the minus.
    const Vec3 lossy_scale{glm::length(Vec3(m[0])), glm::length(Vec3(m[1])),
                           glm::length(Vec3(m[2]))};
    return value(json{{"position", vec_json(t.position())},
                      {"euler", vec_json(t.euler_angles())},
                      {"scale", vec_json(lossy_scale)},
                      {"local_position", vec_json(t.local_position())},
                      {"local_euler", vec_json(t.local_euler_angles())},
                      {"local_scale", vec_json(t.local_scale())}});
}

Reply cmd_field(Console& c, const Args& a) {
    a.expect(3, 3);
    return value(read_field(c.engine(), a.word(0), a.word(1), a.word(2)));
}

// The argument text of `call`, converted to what the operation takes.
Value op_argument(const OpInfo& op, const Args& a) {
    // Words 0 to 2 are the path, the class and the operation, so an argument for the operation
    // starts at index 3.
    const bool given = a.count() > 3;
    if (op.arg == ArgKind::None) {
        if (given) throw CommandError("operation " + op.name + " takes no argument");
        return Value();
    }
    if (!given) throw CommandError("operation " + op.name + " needs an argument");
    const double big = 1e9;
    Value raw;
    // Every kind but Text must be exactly one word, so a stray word after it gives the usage
    // error. Text takes the rest of the line.
    switch (op.arg) {
        case ArgKind::Bool:
            a.expect(4, 4);
            raw = Value(a.choice(3, "true", "false"));
            break;
        case ArgKind::Int:
            a.expect(4, 4);
            raw = Value(static_cast<int>(a.integer(3, INT32_MIN, INT32_MAX)));
            break;
        case ArgKind::Float:
            a.expect(4, 4);
            raw = Value(a.number(3, -big, big));
            break;
        case ArgKind::Text:
            raw = Value(a.rest(3));
            break;
        // None has already returned above, so this case is not reached.
        case ArgKind::None:
            break;
    }
    Value converted;
    // check_op_argument gives its error as text, with an empty text for success, and leaves the
    // value to pass on in `converted`.
    if (std::string err = check_op_argument(op, raw, converted); !err.empty())
        throw CommandError("operation " + op.name + ": " + err);
    return converted;
}

Reply cmd_call(Console& c, const Args& a) {
    a.expect(3, SIZE_MAX);
    Engine& e = c.engine();
    GameObject& o = object_at(e, a.word(0));
    // The word GameObject stands for the object itself, whose operations come from a class
    // description of their own. Any other word must name a component on the object.
    const bool on_object = a.word(1) == "GameObject";
    const ClassInfo& info =
        on_object ? ClassRegistry::global().game_object_class() : described_class(a.word(1));
    Component* component = on_object ? nullptr : &component_of(o, a.word(1));
    const OpInfo* op = info.find_op(a.word(2));
    if (!op)
        throw CommandError("class " + a.word(1) + " has no operation " + in_quotes(a.word(2)) +
                           " (operations: " + names_of(info.ops) + ")");
    // Converted before anything is invoked, so a wrong argument gives ok:false and the operation
    // does not run.
    const Value arg = op_argument(*op, a);
    LiveObject& target = component ? static_cast<LiveObject&>(*component) : o;
    try {
        e.run_game_code([&] { op->invoke(target, arg); });
    } catch (const std::exception& ex) {
        // Like a button handler: the error is logged with the object, the game goes on.
        const std::string step = "console call " + op->name;
        // A component can be handed to the engine's own report. The object itself has no component
        // to name, so its log line is put together here.
        if (component)
            e.report(*component, step, ex.what());
        else
            e.log().error("GameObject on " + in_quotes(o.path()) + " (" + step + "): " + ex.what());
        // This is a normal reply, so the answer is ok:true with logged_error beside it, and no
        // failure is counted. A script that must notice has to look at this member or at the log.
        return json{{"logged_error", ex.what()}};
    }
    return nothing();
}

Reply cmd_log(Console& c, const Args& a) {
    a.expect(0, 1);
    // Without a number the last 20 lines are given; `log 0` gives an empty list.
    const auto n = a.count() ? static_cast<std::size_t>(a.integer(0, 0, 1000000)) : 20;
    const auto& entries = c.engine().log().entries();
    json out = json::array();
    // The comparison keeps the unsigned subtraction from wrapping. With 50 entries and n = 20 the
    // list starts at index 30; with 5 entries it starts at 0.
    const std::size_t first = entries.size() > n ? entries.size() - n : 0;
    for (std::size_t i = first; i < entries.size(); ++i) out.push_back(log_line_json(entries[i]));
    return value(std::move(out));
}

Reply cmd_log_since(Console& c, const Args& a) {
    a.expect(1, 1);
    // Negative numbers are refused here, so the cast to unsigned below keeps the value.
    const auto serial = a.integer(0, 0, std::numeric_limits<long long>::max());
    json out = json::array();
    for (const auto& e : c.engine().log().since(static_cast<std::uint64_t>(serial)))
        out.push_back(log_line_json(e));
    return value(std::move(out));
}

Reply cmd_errors(Console& c, const Args& a) {
    a.expect(0, 0);
    json out = json::array();
    for (const auto& e : c.engine().log().entries())
        if (e.level == Log::Level::Error) out.push_back(log_line_json(e));
    return value(std::move(out));
}

Reply cmd_opened(Console& c, const Args& a) {
    a.expect(0, 0);
    return value(c.engine().opened_urls());
}

Reply cmd_time_scale(Console& c, const Args& a) {
    a.expect(1, 1);
    c.engine().set_time_scale(static_cast<float>(a.number(0, 0, 100)));
    // Answers with the scale read back from the engine, not with the number typed.
    return value(c.engine().time_scale());
}

Reply cmd_time(Console& c, const Args& a) {
    a.expect(0, 0);
    const Engine& e = c.engine();
    return value(json{{"game_time", e.time()},
                      {"real_time", e.real_time()},
                      {"frame", e.frame_count()},
                      {"time_scale", e.time_scale()}});
}

Reply cmd_device(Console& c, const Args& a) {
    // A reference to the engine's own facts, so each setting below takes effect at once. With or
    // without a setting, the command ends by reporting the whole state.
    DeviceFacts& d = c.engine().device();
    if (a.count() > 0) {
        const std::string& what = a.word(0);
        if (what == "memory") {
            a.expect(2, 2);
            d.system_memory_mb = static_cast<int>(a.integer(1, 0, 1 << 24));
        } else if (what == "network") {
            a.expect(2, 2);
            d.internet_reachable = a.choice(1, "on", "off");
        } else if (what == "screen") {
            a.expect(3, 3);
            d.screen_width = static_cast<int>(a.integer(1, 1, 16384));
            d.screen_height = static_cast<int>(a.integer(2, 1, 16384));
        } else if (what == "editor") {
            a.expect(2, 2);
            d.is_editor = a.choice(1, "on", "off");
        } else if (what == "tilt") {
            a.expect(4, 4);  // the accelerometer, in g
            d.acceleration = {static_cast<float>(a.number(1, -16, 16)),
                              static_cast<float>(a.number(2, -16, 16)),
                              static_cast<float>(a.number(3, -16, 16))};
        } else if (what == "input-mode") {
            a.expect(2, 2);
            // The input mode is kept by the vehicle module and not in the device facts. That is
            // why it is set and read through free functions.
            const auto mode = vehicle::input_mode_named(a.word(1));
            if (!mode)
                throw CommandError("unknown input mode " + in_quotes(a.word(1)) +
                                   " (TouchScreen, SteeringWheel, Gyro)");
            vehicle::set_mobile_input_mode(*mode);
        } else if (what == "sleep") {
            a.expect(2, 2);
            c.engine().set_sleep_timeout(a.choice(1, "never", "system") ? SleepTimeout::NeverSleep
                                                                        : SleepTimeout::SystemSetting);
        } else {
            a.usage();
        }
    }
    return value(json{{"memory_mb", d.system_memory_mb},
                      {"network", d.internet_reachable},
                      {"screen", json::array({d.screen_width, d.screen_height})},
                      {"editor", d.is_editor},
                      {"tilt", json::array({d.acceleration.x, d.acceleration.y, d.acceleration.z})},
                      {"input_mode", vehicle::input_mode_name(vehicle::mobile_input_mode())},
                      {"sleep", c.engine().sleep_timeout() == SleepTimeout::NeverSleep ? "never"
                                                                                       : "system"}});
}

// Throws AssertFailed and not CommandError, which is what makes execute count the failure as a
// failed assert.
[[noreturn]] void fail_assert(const std::string& what) {
    throw AssertFailed(what);
}

Reply cmd_assert_int(Console& c, const Args& a) {
    a.expect(2, 2);
    // A malformed expected number throws CommandError from here, so it counts as a failed command
    // and not as a failed assert.
    const auto want = a.integer(1, INT32_MIN, INT32_MAX);
    const auto got = c.store().get_int(a.word(0));
    if (got != want)
        fail_assert("assert-int " + a.word(0) + ": expected " + std::to_string(want) + ", got " +
                    std::to_string(got));
    return nothing();
}

Reply cmd_assert_text(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    // With no text given, the check is that the Text component is empty.
    const std::string want = a.rest(1);
    const std::string& got = text_of(c.engine(), a.word(0)).text;
    if (got != want)
        fail_assert("assert-text " + a.word(0) + ": expected " + in_quotes(want) + ", got " +
                    in_quotes(got));
    return nothing();
}

Reply cmd_assert_active(Console& c, const Args& a) {
    a.expect(2, 2);
    const bool want = a.choice(1, "true", "false");
    const GameObject& o = object_at(c.engine(), a.word(0));
    // When the check fails, the actual state must be the opposite of `want`, which is how the
    // message gets it. active_self is added to show whether the object's own flag is the cause.
    if (o.active_in_hierarchy() != want)
        fail_assert("assert-active " + a.word(0) + ": expected " + (want ? "true" : "false") +
                    ", got " + (want ? "false" : "true") + " (active_self " +
                    (o.active_self() ? "true" : "false") + ")");
    return nothing();
}

Reply cmd_assert_field(Console& c, const Args& a) {
    a.expect(4, SIZE_MAX);
    const json got = read_field(c.engine(), a.word(0), a.word(1), a.word(2));
    const std::string text = a.rest(3);
    // With exceptions turned off, text that is not JSON gives a discarded value instead of a
    // throw.
    json want = json::parse(text, nullptr, false);
    // For a number field 1.50 is parsed and compared as a number. For a text field that holds 42,
    // the typed 42 must stay text, since a number would not equal it. A bare word such as Idle is
    // not JSON and is compared as text too.
    if (want.is_discarded() || got.is_string()) want = text;  // plain words compare as text
    if (!same_json(got, want))
        fail_assert("assert-field " + a.word(0) + " " + a.word(1) + "." + a.word(2) +
                    ": expected " + dump(want) + ", got " + dump(got));
    return nothing();
}

Reply cmd_assert_log(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    if (!c.engine().log().contains(a.rest(0)))
        fail_assert("assert-log: no log line contains " + in_quotes(a.rest(0)));
    return nothing();
}

Reply cmd_assert_no_log(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    // Stops at the first line that contains the text and names its serial, so the line can be
    // found in the log.
    for (const auto& e : c.engine().log().entries())
        if (e.text.find(a.rest(0)) != std::string::npos)
            fail_assert("assert-no-log: line " + std::to_string(e.serial) + " contains " +
                        in_quotes(a.rest(0)) + ": " + e.text);
    return nothing();
}

Reply cmd_assert_log_order(Console& c, const Args& a) {
    a.expect(1, SIZE_MAX);
    const auto& entries = c.engine().log().entries();
    auto at = entries.begin();
    for (std::size_t i = 0; i < a.count(); ++i) {
        // Each search starts where the last one ended. For the texts A and B and the lines B, A,
        // B, the match is the second line and then the third; the first B does not count. Each
        // text is one word of the command, so a text with spaces needs quotes.
        at = std::find_if(at, entries.end(), [&](const Log::Entry& e) {
            return e.text.find(a.word(i)) != std::string::npos;
        });
        if (at == entries.end())
            fail_assert("assert-log-order: no line contains " + in_quotes(a.word(i)) +
                        (i ? " after one containing " + in_quotes(a.word(i - 1)) : std::string()));
        // Steps past the matched line, so one line cannot serve two texts, and giving the same
        // text twice asks for two lines.
        ++at;
    }
    return nothing();
}

Reply cmd_quit(Console& c, const Args& a) {
    a.expect(0, 0);
    c.request_quit();
    return nothing();
}

// Declared ahead because the table below points to it, while its body reads the table.
Reply cmd_help(Console&, const Args&);

struct Command {
    const char* name;
    const char* usage;
    Reply (*run)(Console&, const Args&);
};

// `help` lists the commands in this order. A name in this table can no longer be used with
// add_command, so adding an entry can make an existing add_command call throw.
const Command kCommands[] = {
    {"load", "load SCENE|INDEX", cmd_load},
    {"scene", "scene", cmd_scene},
    {"advance", "advance SECONDS", cmd_advance},
    {"frames", "frames N", cmd_frames},
    {"press", "press PATH", cmd_press},
    {"down", "down PATH", cmd_down},
    {"up", "up PATH", cmd_up},
    {"key", "key KEY down|up", cmd_key},
    {"pointer", "pointer X Y down|up", cmd_pointer},
    {"mouse", "mouse DX DY", cmd_mouse},
    {"set-int", "set-int KEY N", cmd_set_int},
    {"set-text", "set-text KEY TEXT", cmd_set_text},
    {"get-int", "get-int KEY", cmd_get_int},
    {"get-text", "get-text KEY", cmd_get_text},
    {"keys", "keys", cmd_keys},
    {"active", "active PATH", cmd_active},
    {"enabled", "enabled PATH CLASS", cmd_enabled},
    {"text", "text PATH", cmd_text},
    {"transform", "transform PATH", cmd_transform},
    {"field", "field PATH CLASS FIELD", cmd_field},
    {"call", "call PATH CLASS|GameObject OP [ARG]", cmd_call},
    {"log", "log [N]", cmd_log},
    {"log-since", "log-since SERIAL", cmd_log_since},
    {"errors", "errors", cmd_errors},
    {"opened", "opened", cmd_opened},
    {"time-scale", "time-scale X", cmd_time_scale},
    {"time", "time", cmd_time},
    {"device",
     "device [memory MB | network on|off | screen W H | editor on|off | tilt X Y Z | "
     "input-mode TouchScreen|SteeringWheel|Gyro | sleep never|system]",
     cmd_device},
    {"assert-int", "assert-int KEY N", cmd_assert_int},
    {"assert-text", "assert-text PATH TEXT", cmd_assert_text},
    {"assert-active", "assert-active PATH true|false", cmd_assert_active},
    {"assert-field", "assert-field PATH CLASS FIELD VALUE", cmd_assert_field},
    {"assert-log", "assert-log TEXT", cmd_assert_log},
    {"assert-no-log", "assert-no-log TEXT", cmd_assert_no_log},
    {"assert-log-order", "assert-log-order TEXT TEXT...", cmd_assert_log_order},
    {"help", "help", cmd_help},
    {"quit", "quit", cmd_quit},
};

// A plain search with an exact match. The pointer leads into the constant table and stays valid
// for the whole run; null means that the name is free or belongs to an added command.
const Command* built_in(std::string_view name) {
    for (const auto& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

Reply cmd_help(Console& c, const Args& a) {
    a.expect(0, 0);
    json out = json::array();
    for (const auto& command : kCommands) out.push_back(command.usage);
    for (const auto& usage : c.added_usages()) out.push_back(usage);
    return value(std::move(out));
}

}  // namespace

std::vector<std::string> Console::added_usages() const {
    std::vector<std::string> out;
    for (const auto& entry : added_) out.push_back(entry.second.usage);
    return out;
}

void Console::add_command(std::string name, std::string usage, CommandHandler handler) {
    // execute looks at the built-in table first, so an added command with a built-in name would
    // never run. Throwing here shows the clash when the command is added.
    if (name.empty() || built_in(name) || added_.count(name))
        throw std::invalid_argument("console command \"" + name + "\" is already taken");
    added_.emplace(std::move(name), AddedCommand{std::move(usage), std::move(handler)});
}

Console::Console(Engine& engine, KeyValueStore& store) : engine_(engine), store_(store) {}

// Either side can end the session: the console through quit_, or the game through the engine's own
// quit request.
bool Console::finished() const {
    return quit_ || engine_.quit_requested();
}

// The step has a fixed length, so the game time that passes does not depend on how fast the
// machine runs.
void Console::run_frame() {
    engine_.step(kFrameSeconds);
}

std::optional<std::string> Console::execute(std::string_view line) {
    std::size_t first = line.find_first_not_of(" \t\r");
    // Blank lines and comments get no answer at all, so a caller must not wait for one. A # counts
    // as a comment only as the first character that is not blank; later in the line it is ordinary
    // text.
    if (first == std::string_view::npos || line[first] == '#') return std::nullopt;

    json answer{{"ok", true}};
    try {
        std::vector<Word> words = split_words(line);
        // A copy, because `words` is moved into the Args below while the name may still be needed.
        // There is a first word, since the test above found a character that is not blank.
        const std::string name = words.front().text;
        if (const Command* command = built_in(name)) {
            const Args args(line, std::move(words), command->usage);
            const Reply reply = command->run(*this, args);
            // The members of the reply, such as value or logged_error, go in beside ok.
            for (auto it = reply.begin(); it != reply.end(); ++it) answer[it.key()] = it.value();
        } else if (auto added = added_.find(name); added != added_.end()) {
            // Added commands get their words with the quotes removed and without an Args, so
            // checking their number and form is left to the handler.
            std::vector<std::string> texts;
            for (std::size_t i = 1; i < words.size(); ++i) texts.push_back(words[i].text);
            const std::string result = added->second.handler(texts);
            if (!result.empty()) {
                // The handler returns its value as JSON text, and an empty text means no value.
                // Parsing it puts a real JSON value in the answer and not a string that contains
                // JSON.
                json v = json::parse(result, nullptr, false);
                if (v.is_discarded())
                    throw CommandError("command " + name + " gave a value that is not JSON");
                answer["value"] = std::move(v);
            }
        } else {
            throw CommandError("unknown command " + in_quotes(name));
        }
    } catch (const AssertFailed& e) {
        // This catch must stand before the general one, which would take AssertFailed as well. A
        // failed assert raises both counters, so failed_commands_ includes the asserts.
        ++failed_asserts_;
        ++failed_commands_;
        answer = json{{"ok", false}, {"error", e.what()}};
    } catch (const std::exception& e) {
        ++failed_commands_;
        // The whole answer is replaced, so the ok:true it started with does not remain. Exceptions
        // from libraries and from added handlers end here too, as long as they derive from
        // std::exception.
        answer = json{{"ok", false}, {"error", e.what()}};
    }
    return dump(answer);
}

int run_console_session(Console& console, std::istream& in, std::ostream& out, bool script_mode) {
    std::string line;
    // finished() is tested first, so no further line is read after a quit. The answer to the quit
    // command itself has already been written by then.
    while (!console.finished() && std::getline(in, line)) {
        // getline leaves the carriage return of a Windows line ending in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Flushed after each answer, so a program that talks to the console through a pipe can
        // read it before sending the next line.
        if (auto answer = console.execute(line)) out << *answer << '\n' << std::flush;
    }
    if (console.failed_asserts() > 0) return 1;
    // A failed assert gives exit code 1 in both modes. Other failed commands count only for a
    // script, so a mistyped command in an interactive session still ends with 0.
    if (script_mode && console.failed_commands() > 0) return 1;
    return 0;
}

}  // namespace fb
