// Reading the links file: the one translation unit of menus/ that includes nlohmann-json.
#include "menus/links_config.h"

#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/json/json_text.h"
#include "platform/media/assets.h"

namespace fb::menus {

namespace {

using nlohmann::json;

// Compares ranges itself instead of calling isalnum, so the result does not depend on the locale
// and a non-ASCII byte is simply refused.
bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Needs a dot that is neither first nor last: "com.maker.game" passes, "game" and ".game" do not.
bool is_package_id(std::string_view id) {
    if (id.empty() || id.front() == '.' || id.back() == '.' || id.find('.') == id.npos)
        return false;
    for (char c : id)
        if (!is_ascii_alnum(c) && c != '.' && c != '_') return false;
    return true;
}

// A leading digit is refused: "game_2048" passes, "2048game" does not.
bool is_operation_name(std::string_view name) {
    if (name.empty() || (name.front() >= '0' && name.front() <= '9')) return false;
    for (char c : name)
        if (!is_ascii_alnum(c) && c != '_') return false;
    return true;
}

// Looks up required fields of one document and turns a bad one into a ConfigError naming file and
// field. It keeps a reference and a view, so the document and the file name must outlive it.
class Reader {
  public:
    Reader(const json& doc, std::string_view file) : doc_(doc), file_(file) {}

    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw ConfigError(std::string(file_) + ": \"" + field + "\" " + what);
    }
    std::string text(const char* key) const {
        // Presence comes first, because operator[] on a const json object must not be given a key
        // that is absent.
        if (!doc_.contains(key)) fail(key, "is missing");
        if (!doc_[key].is_string() || doc_[key].get<std::string>().empty())
            fail(key, "must be a non-empty text");
        return doc_[key].get<std::string>();
    }
    std::string package(const char* key) const {
        std::string id = text(key);
        if (!is_package_id(id)) fail(key, "is not a package id like com.maker.game: " + id);
        return id;
    }

  private:
    const json& doc_;
    std::string_view file_;
};

// A null pointer means that no configuration has been loaded or set yet; links() relies on this to
// load on demand.
std::unique_ptr<LinksConfig>& current() {
    static std::unique_ptr<LinksConfig> config;
    return config;
}

}  // namespace

std::string encode_query_value(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, so the shift gives an index from 0 to 15 for bytes above 127 too. A space,
    // 0x20, becomes "%20", and a two-byte UTF-8 character becomes two such groups.
    for (unsigned char c : value) {
        const bool plain =
            is_ascii_alnum(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string LinksConfig::app_details_url(std::string_view id) const {
    return "https://" + store_host + "/store/apps/details?id=" + encode_query_value(id);
}

std::string LinksConfig::developer_url() const {
    return "https://" + store_host +
           "/store/apps/developer?id=" + encode_query_value(developer_name);
}

os::UrlPolicy LinksConfig::url_policy() const {
    return {store_prefixes};
}

// Checks field by field and throws at the first bad one. The result is built in a local, so a
// failed parse leaves the current configuration as it was.
LinksConfig parse_links_config(std::string_view json_text, std::string_view file) {
    json doc;
    std::string error;
    if (!parse_json_text(json_text, file, doc, error)) throw ConfigError(error);
    // Without this check a top-level array would be reported as a missing "privacyPolicyUrl".
    if (!doc.is_object()) throw ConfigError(std::string(file) + ": must hold a JSON object");
    const Reader r(doc, file);
    LinksConfig c;
    c.privacy_policy_url = r.text("privacyPolicyUrl");
    // An empty policy is passed, so the store prefixes read further down do not widen what this
    // address may be. An empty reason means accepted.
    if (std::string why = os::refusal_reason(c.privacy_policy_url, {}); !why.empty())
        r.fail("privacyPolicyUrl", "is not an http or https address: " + why);
    c.package_id = r.package("packageId");
    c.developer_name = r.text("developerName");
    c.other_game_package_id = r.package("otherGamePackageId");
    c.store_host = r.text("storeHost");
    if (!os::host_refusal(c.store_host).empty())
        r.fail("storeHost", "is not a host name like store.example: " + c.store_host);
    // Optional: without the key the list stays empty.
    if (doc.contains("storeAddressPrefixes")) {
        if (!doc["storeAddressPrefixes"].is_array())
            r.fail("storeAddressPrefixes", "must be an array");
        for (const auto& p : doc["storeAddressPrefixes"]) {
            if (!p.is_string() || p.get<std::string>().find("://") == std::string::npos)
                r.fail("storeAddressPrefixes",
                       "holds addresses like \"market://details?id=\" only");
            c.store_prefixes.push_back(p.get<std::string>());
        }
    }
    if (!doc.contains("crossPromotion") || !doc["crossPromotion"].is_array())
        r.fail("crossPromotion", "must be an array of {\"operation\", \"packageId\"}");
    std::set<std::string> seen;
    for (const auto& e : doc["crossPromotion"]) {
        // Accepted entries are pushed and refused ones throw, so the size equals the index of the
        // entry being read: 2 for the third.
        const std::string where =
            "crossPromotion[" + std::to_string(c.cross_promotion.size()) + "]";
        if (!e.is_object() || !e.contains("operation") || !e.contains("packageId") ||
            !e["operation"].is_string() || !e["packageId"].is_string())
            r.fail(where, "must be {\"operation\": text, \"packageId\": text}");
        CrossPromotionEntry entry{e["operation"].get<std::string>(),
                                  e["packageId"].get<std::string>()};
        if (!is_operation_name(entry.operation))
            r.fail(where, "has an operation name that is not a plain word: " + entry.operation);
        if (!is_package_id(entry.package_id))
            r.fail(where, "has a bad package id: " + entry.package_id);
        // insert reports false for a name already present. Names must be unique because
        // describe_entries skips one it already finds. Case counts, so "Taxi" and "taxi" differ.
        if (!seen.insert(entry.operation).second)
            r.fail(where, "repeats the operation " + entry.operation);
        // Moved last, since the error messages above still read the entry.
        c.cross_promotion.push_back(std::move(entry));
    }
    if (c.cross_promotion.size() != kCrossPromotionCount)
        r.fail("crossPromotion", "must hold " + std::to_string(kCrossPromotionCount) +
                                     " entries, not " + std::to_string(c.cross_promotion.size()));
    return c;
}

LinksConfig load_links_config(const std::filesystem::path& path) {
    std::string text;
    if (!media::read_file(path, text))
        throw ConfigError("cannot read the links file " + path.string());
    return parse_links_config(text, path.string());
}

std::filesystem::path default_links_path() {
    return media::assets_dir() / "config" / "links.json";
}

const LinksConfig& links() {
    // If loading throws, the pointer stays null and the next call tries the file again.
    if (!current())
        current() = std::make_unique<LinksConfig>(load_links_config(default_links_path()));
    return *current();
}

// Destroys the previous configuration, so a reference obtained earlier from links() must not be
// used afterwards.
void set_links(LinksConfig config) {
    current() = std::make_unique<LinksConfig>(std::move(config));
}

}  // namespace fb::menus
