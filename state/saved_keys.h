// Every key of the saved game, defined once. Constants and key builders only; nothing here
// is created or destroyed. The strings are what existing saves hold: never rename one.
#pragma once

#include <string>
#include <string_view>

namespace fb::state {

// Integer keys.
inline constexpr std::string_view kCoins = "Coins";          // coin balance, may be negative
inline constexpr std::string_view kTotalCash = "TotalCash";  // raised by video rewards, never spent
inline constexpr std::string_view kStart = "start";          // 1 once play was first pressed
inline constexpr std::string_view kCurrentPlayer = "CurrentPlayer";  // selected bus, 0-based
inline constexpr std::string_view kMyControl = "MyControl";  // 0 buttons, 1 steering wheel, 2 tilt
inline constexpr std::string_view kSound = "Sound";          // 0 on, 1 off
inline constexpr std::string_view kMusic = "Music";          // 0 on, 1 off
inline constexpr std::string_view kRemoveAds = "RemoveAds";  // 1 = banner/mrec/interstitial off
inline constexpr std::string_view kSelectMode = "selectmode";  // never written; reads 0

// Text keys.
inline constexpr std::string_view kGameStarter = "GameStarter";   // "true" once privacy accepted
inline constexpr std::string_view kGameStarterAccepted = "true";  // the only accepted value

// "level<n>" for the 0-based level index n ("level0" is the first level); 1 = completed.
// Throws std::out_of_range for a negative n.
std::string level_key(int n);

// "Player<n>" where n is the bus index + 1 ("Player1" is the first bus); 1 = owned.
// Prefer owned_bus_key. Throws std::out_of_range for a negative n.
std::string player_key(int n);

// The ownership key of the 0-based bus index: "Player<bus_index + 1>", as player_key gives.
// Throws std::out_of_range for a negative index.
std::string owned_bus_key(int bus_index);

}  // namespace fb::state
