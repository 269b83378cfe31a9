// The saved game under SIGKILL at random moments: a child starts the game's store as at start-up
// (creating it on some rounds) and writes coins, purchases, level flags and settings, saying
// after each write that it was answered; the parent kills it at a random moment, during start-up
// or between and inside writes. After every kill the store must open cleanly and hold every
// answered write (and at most the one write that was under way).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/saved_game.h"
#include "tests/platform/store/store_test_support.h"

namespace fb {
namespace {

namespace fs = std::filesystem;
using Entry = KeyValueStore::Entry;
using Entries = std::map<std::string, Entry>;

struct Write {
    std::string key;
    bool is_text;
    int32_t value;
    std::string text;
};

constexpr int kWritesPerRound = 60;

/// What the game writes in play, different every round so that a lost write shows.
std::vector<Write> writes_of_round(int round) {
    std::vector<Write> out;
    for (int i = 0; i < kWritesPerRound; ++i) {
        switch (i % 6) {
            case 0:
                out.push_back({"Coins", false, round * 1000 + i, ""});
                break;
            case 1:
                out.push_back({"Player" + std::to_string(i % 3 + 1), false, 1, ""});
                break;
            case 2:
                out.push_back({"level" + std::to_string((round + i) % 10), false, 1, ""});
                break;
            case 3:
                out.push_back({"Sound", false, (round + i) % 2, ""});
                break;
            case 4:
                out.push_back({"TotalCash", false, round * 100 + i, ""});
                break;
            default:
                out.push_back({"GameStarter", true, 0, "true" + std::to_string(round)});
                break;
        }
    }
    return out;
}

Entries applied(Entries state, const std::vector<Write>& writes, std::size_t count) {
    for (std::size_t i = 0; i < count && i < writes.size(); ++i) {
        const Write& w = writes[i];
        state[w.key] = Entry{w.key, w.is_text, w.is_text ? 0 : w.value, w.is_text ? w.text : ""};
    }
    return state;
}

/// The child: opens the saved game as the game does, writes, reports each answered write
/// with one byte, then waits to be killed.
[[noreturn]] void play(const fs::path& dir, int round, int report) {
    SavedGame saved = open_saved_game(dir);
    if (!saved.persistent || !saved.errors.empty() || !saved.warnings.empty()) _exit(3);
    for (const Write& w : writes_of_round(round)) {
        try {
            if (w.is_text)
                saved.store->set_text(w.key, w.text);
            else
                saved.store->set_int(w.key, w.value);
        } catch (...) {
            _exit(4);
        }
        const char done = 'w';
        if (write(report, &done, 1) != 1) _exit(5);
    }
    for (;;) pause();
}

TEST(SavedGameKillTorture, EveryAnsweredWriteSurvivesSigkill) {
    testing::TempDir temp;
    const fs::path dir = temp.path() / "saves";
    std::mt19937 random(20261224);
    Entries base;
    int kills = 0, answered = 0, lost = 0, unreadable = 0, starts_killed = 0;

    for (int round = 0; round < 150; ++round) {
        if (round % 25 == 0) {  // a new player: the store is created again under the kills
            fs::remove_all(dir);
            base.clear();
        }
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_fds[0]);
            play(dir, round, pipe_fds[1]);
        }
        close(pipe_fds[1]);
        // A quarter of the kills land at a random moment of start-up (opening or creating the
        // store); the rest after a random number of answered writes, a moment later.
        int reports = 0;
        if (random() % 4 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
            ++starts_killed;
        } else {
            const int wanted = static_cast<int>(random() % kWritesPerRound);
            char byte;
            while (reports < wanted && read(pipe_fds[0], &byte, 1) == 1) ++reports;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        char byte;
        while (read(pipe_fds[0], &byte, 1) == 1) ++reports;  // answered before the kill
        close(pipe_fds[0]);
        ++kills;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child stopped by itself (code "
            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
        answered += reports;

        SavedGame opened = open_saved_game(dir);  // as the next start of the game would
        if (!opened.persistent || !opened.warnings.empty() || !opened.errors.empty()) {
            ++unreadable;
            ADD_FAILURE() << "round " << round << ": "
                          << (opened.errors.empty() ? "" : opened.errors.front())
                          << (opened.warnings.empty() ? "" : opened.warnings.front());
            continue;
        }
        Entries now;
        for (Entry& e : opened.store->entries()) now[e.key] = e;
        const std::vector<Write> writes = writes_of_round(round);
        const auto answered_only = applied(base, writes, static_cast<std::size_t>(reports));
        const auto with_one_more = applied(base, writes, static_cast<std::size_t>(reports) + 1);
        if (now != answered_only && now != with_one_more) {
            ++lost;
            ADD_FAILURE() << "round " << round << ": the store does not hold the " << reports
                          << " answered writes";
        }
        base = now;
    }
    std::printf(
        "kill torture: %d kills (%d during start-up), %d answered writes, %d values lost, "
        "%d unreadable stores\n",
        kills, starts_killed, answered, lost, unreadable);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unreadable, 0);
}

}  // namespace
}  // namespace fb
