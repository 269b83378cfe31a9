// farebox: the game's executable. Reads the command line, opens the saved game, installs the
// scene files and every class, loads the first scene, then runs either the window or the
// headless automation console (commands from a script file or standard input).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "app/classes.h"
#include "app/console.h"
#include "app/first_scene.h"
#include "app/console_analytics.h"
#include "app/console_physics.h"
#include "app/autoplay/driver.h"
#include "app/autoplay/mission.h"
#include "app/console_vehicle.h"
#include "app/console_route.h"
#include "app/console_level.h"
#include "app/console_ads.h"
#include "app/saved_game.h"
#include "level/control_mode.h"
#include "menus/url_setup.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/media/assets.h"
#include "platform/scene/json_scene_source.h"
#include "platform/store/data_dir.h"
#ifdef FAREBOX_HAS_WINDOW
#include "app/console_screenshot.h"
#include "platform/window/window.h"
#endif

namespace {

namespace fs = std::filesystem;

// The window layer's answer when there is no display to open a window on.
#ifdef FAREBOX_HAS_WINDOW
constexpr int kNoDisplay = fb::window::kNoDisplayExitCode;
#else
// A build without the window layer has no constant to borrow, and run_windowed always ends with
// this code there.
constexpr int kNoDisplay = 3;
#endif

// The command line's results. The initial values are what holds when an option is not given, and
// several of them lie outside the option's allowed range so that main can tell "not given" from a
// real choice.
struct Options {
    bool headless = false;
    bool log_stderr = false;
    std::string script;
    fs::path data_dir;
    fs::path assets;
    std::string scene;
    // Optional rather than a plain number, so that a seed of 0 still counts as given.
    std::optional<std::uint32_t> seed;
    int fps_cap = -1;  // below 0: the saved setting "FpsCap", else the window's default
    fs::path frame_stats;
    // The driver: --autoplay --drive-to PATH|X,Z [--bus B] [--mode M] [--timeout S]
    bool autoplay = false;
    std::string drive_to;
    // -1 means no level was asked for. Level 0 is a real level, so tests must use >= 0.
    int level = -1;
    bool watch = false;
    // -1 leaves the saved choice of bus as it is.
    int bus = -1;
    std::string mode;
    double timeout = 600;
    bool no_throttle = false;
};

// Tries the environment, then the installed layout, then the source tree's folder. The result may
// not exist: main checks the folder after the command line has had its chance to replace it.
fs::path default_assets_dir() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("FAREBOX_ASSETS"); env && *env) return env;
    // Installed: <prefix>/bin/farebox beside <prefix>/share/farebox/assets, wherever the
    // package was put (or unpacked).
    std::error_code ec;
    // On Linux this link names the running executable. Where it cannot be read, ec is set instead
    // of an exception thrown, and the source folder is used.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two parents up from /usr/bin/farebox is /usr, which gives /usr/share/farebox/assets.
        const fs::path installed = exe.parent_path().parent_path() / "share" / "farebox" / "assets";
        if (fs::is_directory(installed, ec)) return installed;
    }
    return FAREBOX_SOURCE_ASSETS;
}

// Writes to standard error directly as well as to the log, so the player sees the line even
// without --log-stderr.
void tell(fb::Engine& engine, fb::Log::Level level, const std::string& line) {
    std::cerr << "farebox: " << line << '\n';
    engine.log().add(level, line);
}

// Returns the process's exit code. started says whether the first scene loaded; a console at
// standard input runs on without it, so that a person can look around or load another scene.
int run_headless(fb::Engine& engine, fb::KeyValueStore& store, const Options& options,
                 bool started) {
    // Every command group is added before the session begins reading, so the first line of a
    // script can already use any of them.
    fb::Console console(engine, store);
    fb::add_physics_commands(console);
    fb::add_vehicle_commands(console);
    fb::add_route_commands(console);
    fb::add_analytics_commands(console);
    fb::add_level_commands(console);
    fb::add_ads_commands(console);
#ifdef FAREBOX_HAS_WINDOW
    fb::add_screenshot_commands(console, options.data_dir);
#endif
    const bool script_mode = !options.script.empty();
    int code = 0;
    if (script_mode) {
        // The option's check only showed that the file exists. It may still be unreadable, which
        // ends the run with 2 before any command.
        std::ifstream in(options.script);
        if (!in) {
            std::cerr << "farebox: cannot read the script \"" << options.script << "\"\n";
            return 2;
        }
        code = fb::run_console_session(console, in, std::cout, true);
    } else {
        code = fb::run_console_session(console, std::cin, std::cout, false);
    }
    // A script that ran on a game whose first scene failed has not shown what it meant to.
    if (script_mode && !started) code = 1;
    return code;
}

// Without the window layer none of the parameters is used, hence the attributes. An empty
// before_frame means that nothing is hooked into the frames, as in ordinary play.
int run_windowed([[maybe_unused]] fb::Engine& engine, [[maybe_unused]] const Options& options,
                 [[maybe_unused]] std::function<bool()> before_frame = {}) {
#ifdef FAREBOX_HAS_WINDOW
    fb::window::WindowOptions window;
    window.data_dir = options.data_dir;
    window.fps_cap = options.fps_cap;
    window.frame_stats_file = options.frame_stats;
    window.before_frame = std::move(before_frame);
    const int code = fb::window::run_window(engine, window);
    // Any other code is the window's own result. Only a missing display falls through to the
    // advice below, which builds without a window layer share.
    if (code != kNoDisplay) return code;
#endif
    std::cerr << "farebox: no display found; run with --headless (and --script FILE)\n";
    return kNoDisplay;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Both folders get their defaults before the options are declared, because capture_default_str
    // copies the current value into the help text.
    options.data_dir = fb::default_data_dir();
    options.assets = default_assets_dir();

    CLI::App cli{"Farebox: drive a city bus, pick up passengers, earn coins.", "farebox"};
    cli.set_version_flag("--version", std::string("farebox ") + FAREBOX_VERSION);
    cli.add_flag("--headless", options.headless,
                 "Run without a window; the automation console reads commands from standard input");
    cli.add_option("--script", options.script,
                   "Run the console commands of FILE (implies --headless); exits 1 when one fails")
        ->check(CLI::ExistingFile);
    cli.add_option("--data-dir", options.data_dir, "Folder of the saved game")
        ->capture_default_str();
    cli.add_option("--assets", options.assets,
                   "Folder of scenes and other assets (or set FAREBOX_ASSETS)")
        ->capture_default_str();
    cli.add_option("--scene", options.scene, "First scene to load (default: the build's first)");
    cli.add_option("--seed", options.seed, "Seed of the game's random numbers");
    cli.add_flag("--log-stderr", options.log_stderr, "Echo the game's log to standard error");
    cli.add_option("--fps-cap", options.fps_cap,
                   "Frames per second at most in the window, 0 for none (default: 60 when the "
                   "display gives no vsync; the saved setting FpsCap)")
        ->check(CLI::Range(0, 1000));
    cli.add_option("--frame-stats", options.frame_stats,
                   "Write one JSON line per window frame (frame time, draw calls) to FILE");
    cli.add_flag("--autoplay", options.autoplay,
                 "Let the driver play (with --drive-to; one JSON line per event; implies --headless)");
    cli.add_option("--level", options.level,
                   "With --autoplay: play this level (0 to 9) to its end as a player would")
        ->check(CLI::Range(0, 9));
    cli.add_flag("--watch", options.watch,
                 "With --autoplay --level: play in the window, so a person can watch");
    cli.add_option("--drive-to", options.drive_to,
                   "Where the driver takes the bus: an object path or X,Z (metres)");
    cli.add_option("--bus", options.bus, "Which bus the driver takes (0-based)")
        ->check(CLI::Range(0, 2));
    cli.add_option("--mode", options.mode, "The driver's controls: touch, wheel, tilt or keyboard")
        ->check(CLI::IsMember({"touch", "wheel", "tilt", "keyboard"}));
    cli.add_option("--timeout", options.timeout, "Seconds of game time before the driver gives up")
        ->check(CLI::Range(1.0, 86400.0));
    cli.add_flag("--no-throttle", options.no_throttle,
                 "With --autoplay: the driver keeps off the pedals (it steers; nothing is reached)");
    // The macro returns from main on a parse error and also after --help or --version, so none of
    // these opens the saved game or starts the engine.
    CLI11_PARSE(cli, argc, argv);
    // Must follow parsing and come before the engine is set up, since the scene source and the URL
    // opener below depend on the final value of headless.
    if (!options.script.empty()) options.headless = true;
    // --watch is the one way to have the autopilot play in a window.
    if (options.autoplay && !options.watch) options.headless = true;
    // Needs its own test, because giving both targets would satisfy the next one.
    if (options.autoplay && options.level >= 0 && !options.drive_to.empty()) {
        std::cerr << "farebox: --autoplay takes --level or --drive-to, not both\n";
        return 2;
    }
    // Either both sides hold or neither does. --level 3 without --autoplay fails here, and so does
    // --autoplay with no target.
    if (options.autoplay != (!options.drive_to.empty() || options.level >= 0)) {
        std::cerr << "farebox: --autoplay goes with --level or --drive-to\n";
        return 2;
    }

    std::error_code ec;
    // With the error code passed in, a folder that cannot be examined counts as missing instead of
    // throwing.
    if (!fs::is_directory(options.assets, ec)) {
        std::cerr << "farebox: the assets folder \"" << options.assets.string()
                  << "\" does not exist (use --assets DIR or FAREBOX_ASSETS)\n";
        return 2;
    }

    // The store outlives the engine: the scene's last steps may still write to it.
    fb::SavedGame saved = fb::open_saved_game(options.data_dir);
    // Declared after saved on purpose: locals are destroyed in reverse order, so the engine ends
    // while the store it points to is still alive.
    fb::Engine engine;
    engine.set_store(saved.store.get());
    engine.set_data_dir(options.data_dir.string());
    // Opening the saved game came before there was a log, so its messages were kept and are passed
    // on now.
    for (const auto& line : saved.warnings) tell(engine, fb::Log::Level::Warning, line);
    for (const auto& line : saved.errors) tell(engine, fb::Log::Level::Error, line);
    engine.log().set_echo(options.log_stderr);
    // The headless autopilot never draws (the console may, for a screenshot).
    if (options.autoplay && options.headless) engine.set_frames_drawn(false);
    if (options.seed) engine.seed_random(*options.seed);

    auto scenes = std::make_unique<fb::JsonSceneSource>(options.assets);
    // Headless runs load level after level and want them fast; a player's window loads a level
    // a minute and would rather keep the memory.
    scenes->keep_parsed_files(options.headless);
    // Has to be read before the move below, which leaves scenes null. The fault is reported but
    // does not end the run, as a later load may still name its scene.
    if (!scenes->build_list_error().empty())
        tell(engine, fb::Log::Level::Error, scenes->build_list_error());
    engine.set_scene_source(std::move(scenes));
    fb::media::set_assets_dir(options.assets);
    // An exception while the classes are registered ends the run with a message and code 2. This
    // step comes before the first scene is loaded, because scene files name the classes of their
    // components.
    try {
        fb::register_all_classes();
        fb::menus::install_url_opener(engine, options.headless);
    } catch (const std::exception& e) {
        std::cerr << "farebox: " << e.what() << '\n';
        return 2;
    }
    // Stored before the first scene loads, so that whatever reads CurrentPlayer during loading
    // finds the bus asked for.
    if (options.bus >= 0) saved.store->set_int("CurrentPlayer", options.bus);
    // The bus controls start in the mode the player chose last time.
    if (!fb::level::restore_saved_input_mode(*saved.store))
        tell(engine, fb::Log::Level::Warning,
             "saved MyControl " + std::to_string(saved.store->get_int("MyControl")) +
                 " names no control mode; the touch buttons stay");
    // The engine keeps the ads service and joins its worker when it ends.
    fb::ads::AdsService::install(engine);
    // A failure is remembered rather than fatal here: the autopilot gives up with 2 further down,
    // while the window and the console still open.
    const bool started = fb::load_first_scene(engine, options.scene, std::cerr);
    // The command line wins over the saved setting, and its 0 for "no limit" is not below 0 and so
    // is kept. A negative saved value is raised to 0, which also means no limit.
    if (options.fps_cap < 0 && saved.store->has("FpsCap"))
        options.fps_cap = std::max(0, saved.store->get_int("FpsCap"));

    if (options.autoplay && options.level >= 0) {
        // Without a scene there is nothing for the driver to play.
        if (!started) return 2;
        fb::autoplay::MissionOptions mission;
        mission.level = options.level;
        mission.mode = *fb::autoplay::driver_mode_named(options.mode);
        mission.timeout = options.timeout;
        mission.no_throttle = options.no_throttle;
        if (options.watch) {
            fb::autoplay::MissionPlayer player(engine, *saved.store, mission, std::cout);
            // A mission that cannot begin ends with the player's own code, before a window is
            // opened.
            if (!player.begin()) return player.exit_code();
            // The hook refers to player on this stack frame, which holds because run_windowed
            // returns before player goes out of scope.
            const int code = run_windowed(engine, options, [&] { return player.before_frame(); });
            // A failure of the window, such as 3 for no display, takes precedence. Otherwise the
            // exit code tells how the mission went.
            return code == 0 ? player.exit_code() : code;
        }
        // Each step advances the game by the fixed kFrameSeconds and does not wait for the clock,
        // so a headless mission can run faster than real time.
        return fb::autoplay::play_mission(
            engine, *saved.store, mission, [&] { engine.step(fb::Console::kFrameSeconds); },
            std::cout);
    }
    // Missions have returned by now, and the checks after parsing guarantee a target, so drive_to
    // is not empty here.
    if (options.autoplay) {
        if (!started) return 2;
        fb::autoplay::DriverOptions drive;
        drive.destination = options.drive_to;
        drive.bus = options.bus;
        drive.mode = *fb::autoplay::driver_mode_named(options.mode);
        drive.timeout = options.timeout;
        drive.no_throttle = options.no_throttle;
        return fb::autoplay::drive_to(
            engine, drive, [&] { engine.step(fb::Console::kFrameSeconds); }, std::cout);
    }
    // Ordinary runs end here. A script always takes this way, since it sets headless, unless the
    // autopilot was asked for as well.
    if (options.headless) return run_headless(engine, *saved.store, options, started);
    return run_windowed(engine, options);
}
