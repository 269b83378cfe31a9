// Opening addresses: which addresses are accepted, the argument vector handed to the spawner,
// and the log line of a refusal. The spawner is a fake: no test ever starts a browser.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/os/url_opener.h"

namespace fb::os {
namespace {

// Besides web addresses, one store prefix is allowed; what follows it has to be a plain id.
const UrlPolicy kPolicy{{"market://details?id="}};

// The address is a std::string and not a literal, because the overlong case is put together at run
// time.
struct UrlCase {
    const char* name;
    std::string url;
    bool accepted;
};

class Addresses : public ::testing::TestWithParam<UrlCase> {};

// An empty reason means the address is accepted. When the check fails, the reason is printed,
// which tells why an address that should pass was refused.
TEST_P(Addresses, OnlyWebAndConfiguredStoreAddressesPass) {
    EXPECT_EQ(refusal_reason(GetParam().url, kPolicy).empty(), GetParam().accepted)
        << refusal_reason(GetParam().url, kPolicy);
}

// The refused addresses mostly differ from an accepted one in a single point: a missing host, a
// space, a letter in the port, or something after the store id. The overlong one is 20 + 3000
// characters, so the length limit must lie below 3020.
INSTANTIATE_TEST_SUITE_P(
    UrlOpener, Addresses,
    ::testing::Values(
        UrlCase{"https", "https://apps.farebox-store.example/store/apps/details?id=com.a.b", true},
        UrlCase{"http_with_port", "http://localhost:8080/privacy", true},
        UrlCase{"upper_case_scheme", "HTTPS://example.org/", true},
        UrlCase{"store_address", "market://details?id=com.farebox.citybus", true},
        UrlCase{"no_host", "https:///etc/passwd", false},
        UrlCase{"file", "file:///etc/passwd", false},
        UrlCase{"javascript", "javascript:alert(1)", false},
        UrlCase{"option_like", "--help", false}, UrlCase{"space", "https://example.org/a b", false},
        UrlCase{"newline", "https://example.org/\n--x", false},
        UrlCase{"bad_host_char", "https://exa_mple.org/", false},
        UrlCase{"bad_port", "https://example.org:80a/", false},
        UrlCase{"store_without_id", "market://details?id=", false},
        UrlCase{"store_with_extra", "market://details?id=com.a&b=c", false},
        UrlCase{"other_store_scheme", "itms://details?id=com.a", false},
        UrlCase{"empty", "", false},
        UrlCase{"too_long", "https://example.org/" + std::string(3000, 'a'), false}),
    [](const auto& i) { return std::string(i.param.name); });

// A spawner that starts nothing: it keeps a copy of each argument vector and reports success or
// failure as the test sets it. The function it returns points back to this object, which must
// exist whenever that function is called.
struct Spawned {
    std::vector<std::vector<std::string>> calls;
    bool fail = false;
    Spawner spawner() {
        return [this](const std::vector<std::string>& argv, std::string& error) {
            calls.push_back(argv);
            if (fail) error = "no such program";
            return !fail;
        };
    }
};

// The address holds characters that a shell would act on, such as & and ;. It must arrive
// unchanged as the second of exactly two arguments.
TEST(UrlOpener, HandsTheOpenerTheAddressAsOneArgument) {
    Engine engine;
    Spawned spawned;
    install_url_opener(engine, kPolicy, spawned.spawner());
    engine.open_url("https://example.org/a?b=c&d=e;f");
    ASSERT_EQ(spawned.calls.size(), 1u);
    EXPECT_EQ(spawned.calls[0],
              (std::vector<std::string>{"xdg-open", "https://example.org/a?b=c&d=e;f"}));
}

TEST(UrlOpener, ARefusedAddressIsOneLogLineAndNothingRuns) {
    Engine engine;
    Spawned spawned;
    install_url_opener(engine, kPolicy, spawned.spawner());
    // Taken first, so that only lines written by this call are counted, not those from setting up
    // the engine.
    const auto before = engine.log().next_serial();
    engine.open_url("file:///etc/passwd");
    EXPECT_TRUE(spawned.calls.empty());
    const auto lines = engine.log().since(before);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests for a prefix: the address must be named, while the wording of
    // the reason is left open.
    EXPECT_EQ(lines[0].text.rfind("refused to open address file:///etc/passwd: ", 0), 0u)
        << lines[0].text;
}

// The address passes the policy, so the failure comes from the spawner, and its error text must
// end up in the log line.
TEST(UrlOpener, AnOpenerThatCannotStartIsLogged) {
    Engine engine;
    Spawned spawned;
    spawned.fail = true;
    UrlOpener opener(kPolicy, spawned.spawner(), engine.log());
    EXPECT_FALSE(opener.open("https://example.org/"));
    EXPECT_TRUE(
        engine.log().contains("could not open address https://example.org/: no such program"));
}

// This runs the real spawner, but with a program name that must not exist on the machine, so
// nothing starts. The error has to name the missing program.
TEST(UrlOpener, TheRealSpawnerReportsAMissingProgram) {
    std::string error;
    EXPECT_FALSE(posix_spawner()({"farebox-no-such-opener", "https://example.org/"}, error));
    EXPECT_NE(error.find("farebox-no-such-opener"), std::string::npos);
}

}  // namespace
}  // namespace fb::os
