// The outside addresses of the game: privacy policy, store pages and the cross-promotion
// entries, read once from assets/config/links.json (or set by tests). The process keeps one
// current configuration for its whole run.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/url_opener.h"

namespace fb::menus {

/// A links file that cannot be read or holds a bad value; the message names the file and field.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One button of the cross-promotion panel: its operation name and the game it advertises.
struct CrossPromotionEntry {
    std::string operation;
    std::string package_id;
};

struct LinksConfig {
    std::string privacy_policy_url;
    std::string package_id;             ///< this game's store id
    std::string developer_name;         ///< the maker's name on the store
    std::string other_game_package_id;  ///< the game the home screen advertises
    std::string store_host;             ///< host of the store's web pages
    std::vector<std::string>
        store_prefixes;  ///< extra store addresses, e.g. "market://details?id="
    std::vector<CrossPromotionEntry> cross_promotion;

    /// https://<store host>/store/apps/details?id=<package id>
    std::string app_details_url(std::string_view package_id) const;
    /// https://<store host>/store/apps/developer?id=<developer name>
    std::string developer_url() const;
    /// What the address opener accepts besides web addresses.
    os::UrlPolicy url_policy() const;
};

inline constexpr std::size_t kCrossPromotionCount = 18;

/// Parses a links file's text; `file` names it in errors. Throws ConfigError.
LinksConfig parse_links_config(std::string_view json_text, std::string_view file);
/// Reads and parses a links file. Throws ConfigError.
LinksConfig load_links_config(const std::filesystem::path& path);
/// assets/config/links.json of the assets folder.
std::filesystem::path default_links_path();

/// The current configuration: loaded from default_links_path() on first use unless set.
/// Throws ConfigError when that file is bad.
const LinksConfig& links();
void set_links(LinksConfig config);

/// Percent-encodes a query value (letters, digits and "-._~" stay as they are).
std::string encode_query_value(std::string_view value);

}  // namespace fb::menus
