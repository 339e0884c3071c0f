// The environment variables the launcher of a portable show hands the player, named once
// for both: the launcher sets them (launcher_main.cpp), the player reads and removes them
// (app/launcher_environment.h). Header only: the launcher links nothing of the player.
#pragma once

namespace qv::launcher {

// Every variable of ours starts with this.
inline constexpr char kOwnPrefix[] = "QUORVEX_";
// The show file that holds the package.
inline constexpr char kShowVariable[] = "QUORVEX_SHOW";
// QUORVEX_HOST_<NAME> keeps the value <NAME> had when the show was started.
inline constexpr char kHostPrefix[] = "QUORVEX_HOST_";
// The names of the variables the launcher changed, separated by spaces.
inline constexpr char kHostChanged[] = "QUORVEX_HOST_CHANGED";
// Set (not empty): the launcher says what it does on standard error. Kept for the
// player's children.
inline constexpr char kLauncherDebug[] = "QUORVEX_LAUNCHER_DEBUG";

}  // namespace qv::launcher
