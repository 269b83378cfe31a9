// The links file and the cross-promotion panel built from it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "menus/cross_promotion.h"
#include "menus/links_config.h"
#include "tests/menus/game_test_support.h"

namespace fb {
namespace {

using testing::CaseName;

nlohmann::json good_file() {
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < 18; ++i)
        entries.push_back({{"operation", "Game" + std::to_string(i)},
                           {"packageId", "com.maker.game" + std::to_string(i)}});
    return {{"privacyPolicyUrl", "https://maker.example/privacy"},
            {"packageId", "com.maker.bus"},
            {"developerName", "Maker & Sons"},
            {"otherGamePackageId", "com.maker.taxi"},
            {"storeHost", "store.example"},
            {"storeAddressPrefixes", {"market://details?id="}},
            {"crossPromotion", entries}};
}

TEST(LinksConfig, BuildsStoreAddressesWithEncodedValues) {
    const auto c = menus::parse_links_config(good_file().dump(), "links.json");
    EXPECT_EQ(c.app_details_url(c.package_id),
              "https://store.example/store/apps/details?id=com.maker.bus");
    EXPECT_EQ(c.developer_url(),
              "https://store.example/store/apps/developer?id=Maker%20%26%20Sons");
    EXPECT_EQ(c.url_policy().store_prefixes, std::vector<std::string>{"market://details?id="});
}

struct BadCase {
    const char* name;
    std::function<void(nlohmann::json&)> spoil;
    const char* message;  // part of the error
};

class BadLinksFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLinksFile, IsRefusedNamingTheFieldAndTheFile) {
    auto doc = good_file();
    GetParam().spoil(doc);
    try {
        menus::parse_links_config(doc.dump(), "config/links.json");
        FAIL() << "accepted";
    } catch (const menus::ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("config/links.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    LinksConfig, BadLinksFile,
    ::testing::Values(
        BadCase{"missing_privacy", [](auto& d) { d.erase("privacyPolicyUrl"); },
                "\"privacyPolicyUrl\" is missing"},
        BadCase{"privacy_not_web", [](auto& d) { d["privacyPolicyUrl"] = "file:///etc/passwd"; },
                "privacyPolicyUrl"},
        BadCase{"bad_package", [](auto& d) { d["packageId"] = "bus; rm -rf"; }, "packageId"},
        BadCase{"bad_host", [](auto& d) { d["storeHost"] = "store.example/evil?x="; }, "storeHost"},
        BadCase{"seventeen_entries", [](auto& d) { d["crossPromotion"].erase(0); },
                "must hold 18 entries"},
        BadCase{"repeated_operation",
                [](auto& d) { d["crossPromotion"][1]["operation"] = "Game0"; },
                "repeats the operation Game0"},
        BadCase{"operation_not_a_word",
                [](auto& d) { d["crossPromotion"][3]["operation"] = "open game"; },
                "crossPromotion[3]"},
        BadCase{"entry_package", [](auto& d) { d["crossPromotion"][4]["packageId"] = "nodots"; },
                "crossPromotion[4]"},
        BadCase{"prefix_not_an_address", [](auto& d) { d["storeAddressPrefixes"] = {"details"}; },
                "storeAddressPrefixes"}),
    CaseName());

TEST(LinksConfig, NotJsonIsRefused) {
    EXPECT_THROW(menus::parse_links_config("{\"privacyPolicyUrl\": ", "links.json"),
                 menus::ConfigError);
}

TEST(LinksConfig, JsonFaultsNameTheFileAndThePlace) {
    const std::pair<std::string, std::string> cases[] = {
        {"{\"privacyPolicyUrl\": 1e400}",
         "config/links.json: number 1e400 is out of range at line 1, column 22"},
        {"{\"packageId\": \"a\",\n \"packageId\": \"b\"}",
         "config/links.json: key \"packageId\" is written twice in one object, at /packageId"},
        {"{\"crossPromotion\": " + std::string(3000, '[') + std::string(3000, ']') + "}",
         "config/links.json: values nested more than 1000 deep at line 1, column 1019, at "
         "/crossPromotion/0/0/0/0/.../0/0/0"},
    };
    for (const auto& [text, message] : cases) {
        try {
            menus::parse_links_config(text, "config/links.json");
            ADD_FAILURE() << "accepted: " << message;
        } catch (const menus::ConfigError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

class CrossPromotionTest : public testing::GameTest {};

TEST_F(CrossPromotionTest, EachButtonOpensExactlyItsOwnEntryEveryTimeItIsPressed) {
    const auto& entries = menus::links().cross_promotion;
    ASSERT_EQ(entries.size(), 18u);
    CrossPromotion& panel = attach<CrossPromotion>(root("CrossPromotion"));
    const ClassInfo* info = ClassRegistry::global().find("CrossPromotion");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const OpInfo* op = info->find_op(entries[i].operation);
        ASSERT_NE(op, nullptr) << entries[i].operation;
        for (int press = 0; press < 2; ++press) {
            op->invoke(panel, Value());
            EXPECT_EQ(engine.opened_urls().back(),
                      "https://apps.farebox-store.example/store/apps/details?id=" +
                          entries[i].package_id);
        }
    }
    EXPECT_EQ(engine.opened_urls().size(), 36u);
}

}  // namespace
}  // namespace fb
