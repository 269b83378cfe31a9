/*
 * Reads JSON text in two passes: an event-driven check that builds no value, then the real parse
 * into one. The checker keeps a stack with one entry for each open array or object, and from it
 * derives the depth, the path and the nearest name for a message. Its callbacks return false to
 * stop at the first fault, and the caller then picks the message by which of the checker's fields
 * are set. Helpers turn byte positions, counted from 1, into lines and columns.
 */
#include "platform/json/json_text.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace fb {

using Json = nlohmann::json;

namespace {

/// A first pass over the text that builds nothing: it checks the nesting depth, keys written
/// twice and numbers out of range, and remembers where it is so the fault can say so. Only a
/// text that passes is parsed into a value, by the parser's plain (linear) entry point.
class Checker : public nlohmann::json_sax<Json> {
  public:
    explicit Checker(const JsonReadRules& rules) : rules_(rules) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& s) override {
        // Remembered only once the value of "name" has been read, so a fault earlier in the same
        // object is reported under an enclosing object's name, if there is one.
        if (!frames_.empty() && !frames_.back().is_array && frames_.back().key == "name")
            frames_.back().name = s;
        return value();
    }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        Frame& f = frames_.back();
        // Set before the duplicate test, so the path in that message ends with the repeated key.
        f.key = k;
        if (rules_.refuse_duplicate_keys && !f.keys.insert(k).second) {
            fault_ = "key \"" + k + "\" is written twice in one object" + where_named() +
                     ", at " + pointer();
            return false;
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string& last_token,
                     const nlohmann::detail::exception& ex) override {
        error_byte_ = position;
        if (ex.id == 406) {
            fault_ = "number " + last_token + " is out of range";
            // The position is that of the token's last byte, counted from 1: a 5-character number
            // ending at byte 20 starts at 20 + 1 - 5 = 16.
            error_byte_ = position + 1 - std::min(position, last_token.size());  // its first digit
        } else {
            reason_ = ex.what();
        }
        return false;
    }

    const std::string& fault() const { return fault_; }
    const std::string& syntax_reason() const { return reason_; }
    std::size_t error_byte() const { return error_byte_; }
    bool too_deep() const { return too_deep_; }

    /// Where the value being read sits: "/objects/0/components/2/items" (long ones shortened).
    std::string pointer() const {
        std::vector<std::string> parts;
        // The index counts elements begun, so the current one is one less: while the third element
        // is read it is 3 and the path says 2. In an array with no element yet it stays 0.
        for (const Frame& f : frames_)
            parts.push_back(f.is_array ? std::to_string(f.index == 0 ? 0 : f.index - 1) : f.key);
        // Keeps the outermost five parts and the innermost three: 12 parts become 5, "..." and 3.
        if (parts.size() > 9) {
            parts.erase(parts.begin() + 5, parts.end() - 3);
            parts.insert(parts.begin() + 5, "...");
        }
        std::string out;
        for (const std::string& p : parts) out += "/" + p;
        return out.empty() ? "/" : out;
    }
    std::string where_named() const {
        // Searches from the innermost level outwards, so the closest named object wins.
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
            if (!it->name.empty()) return " (in or below \"" + it->name + "\")";
        return {};
    }

  private:
    struct Frame {
        bool is_array = false;
        std::size_t index = 0;  // array elements begun so far
        std::string key, name;
        std::unordered_set<std::string> keys;
    };
    bool value() {
        // Counts the value as an element if it sits directly in an array; values in objects are
        // located by their key instead.
        if (!frames_.empty() && frames_.back().is_array) ++frames_.back().index;
        return true;
    }
    bool open(bool is_array) {
        // Must come before the push: the new array or object is itself an element of its parent,
        // and the count belongs to the parent's entry.
        value();
        // Tested before pushing, so exactly max_depth levels may be open: with 1000, the 1001st
        // bracket is refused.
        if (static_cast<int>(frames_.size()) >= rules_.max_depth) {
            too_deep_ = true;
            fault_ = "values nested more than " + std::to_string(rules_.max_depth) + " deep";
            return false;
        }
        frames_.push_back(Frame{is_array, 0, {}, {}, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    // Held by reference, so the rules must outlive the checker.
    const JsonReadRules& rules_;
    std::vector<Frame> frames_;
    std::string fault_, reason_;
    std::size_t error_byte_ = 0;
    bool too_deep_ = false;
};

/// Byte offset of the bracket that opens level `depth` + 1, found by a plain scan (the checker
/// stops there but is told no position).
std::size_t offset_of_level(std::string_view text, int depth) {
    int level = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so that \" does not end the string and brackets inside
            // strings are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Returns a position counted from 1, as json_line_and_column expects: for "[[" and
            // depth 1 the second bracket gives 2.
            if (++level > depth) return i + 1;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return text.size();
}

/// The part of a parser message after "[json.exception...] parse error at ...: ".
std::string parse_reason(const std::string& what) {
    const auto colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

std::string json_line_and_column(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string json_for_message(const Json& value, std::size_t max_chars) {
    std::string out = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The limit excludes the dots, so at 80 a shortened value is 83 bytes long.
    if (out.size() > max_chars) out = out.substr(0, max_chars) + "...";
    return out;
}

bool parse_json_text(std::string_view text, std::string_view file, Json& out, std::string& error,
                     const JsonReadRules& rules) {
    const std::string prefix = std::string(file) + ": ";
    Checker checker(rules);
    bool passed = false;
    try {
        passed = Json::sax_parse(text, &checker);
    } catch (const std::exception& e) {  // the checker itself throws nothing; be sure anyway
        error = prefix + "cannot be read as JSON: " + e.what();
        return false;
    }
    if (!passed) {
        // Depth comes first because its position has to be found by a second scan. A syntax error
        // and an out-of-range number both carry a byte position; a repeated key has none, so its
        // fault already includes the path and falls to the last branch.
        if (checker.too_deep()) {
            error = prefix + checker.fault() + " at " +
                    json_line_and_column(text, offset_of_level(text, rules.max_depth)) +
                    checker.where_named() + ", at " + checker.pointer();
        } else if (!checker.syntax_reason().empty()) {
            error = prefix + "JSON syntax error at " +
                    json_line_and_column(text, checker.error_byte()) + ": " +
                    parse_reason(checker.syntax_reason());
        } else if (checker.error_byte() > 0) {
            error = prefix + checker.fault() + " at " +
                    json_line_and_column(text, checker.error_byte()) + checker.where_named();
        } else {
            error = prefix + checker.fault();
        }
        return false;
    }
    try {
        // The value is complete before it is assigned, so an exception from the parse leaves the
        // caller's old value in place.
        out = Json::parse(text);
    } catch (const std::exception& e) {  // the check above already refused all it can find
        error = prefix + "cannot be read as JSON: " + e.what();
        return false;
    }
    return true;
}

}  // namespace fb
