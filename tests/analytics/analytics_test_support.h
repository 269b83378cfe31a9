// Test support for the game's analytics: the game fixture with a fresh data folder, the
// analytics classes described, and helpers that start FbAnalytics and read what the local
// analytics service received and what the event log file holds.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analytics/fb_analytics.h"
#include "analytics/firebase_listener.h"
#include "analytics/logger.h"
#include "analytics/register.h"
#include "menus/level_selection.h"
#include "platform/analytics/analytics_service.h"
#include "state/saved_keys.h"
#include "tests/menus/game_test_support.h"

namespace fb::testing {

class AnalyticsTest : public GameTest {
  protected:
    AnalyticsTest() {
        register_analytics_classes();
        Logger::IsActivated = true;
        LevelSelection::Levelno = 0;
        static int serial = 0;
        data_dir =
            std::filesystem::temp_directory_path() /
            ("farebox-analytics-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(data_dir);
        std::filesystem::create_directories(data_dir);
        engine.set_data_dir(data_dir.string());
    }
    ~AnalyticsTest() override {
        Logger::IsActivated = true;
        std::error_code ec;
        std::filesystem::remove_all(data_dir, ec);
    }

    analytics::AnalyticsService& service() { return engine.service<analytics::AnalyticsService>(); }
    /// The names the service received so far, in order.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : service().received()) out.push_back(e.name);
        return out;
    }
    /// A returning player's FbAnalytics, on a root object of that name, after its start-up.
    FbAnalytics& started_analytics() {
        store.set_text(state::kGameStarter, state::kGameStarterAccepted);
        FbAnalytics& a = attach<FbAnalytics>(root("FbAnalytics"));
        advance(0.5);
        EXPECT_TRUE(a.InitSuccessful);
        return a;
    }
    std::filesystem::path log_path() const { return data_dir / "EventLog.txt"; }
    /// The physical lines of a file ({} when it does not exist).
    static std::vector<std::string> lines_of(const std::filesystem::path& file) {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    std::filesystem::path data_dir;
};

}  // namespace fb::testing
