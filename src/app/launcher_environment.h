// What the launcher of a portable show hands the player through the environment: the
// show file that holds the package (QUORVEX_SHOW), and the environment the show was
// started with, for the programs the player starts (the launcher lists the variables it
// changed in QUORVEX_HOST_CHANGED and keeps their values in QUORVEX_HOST_<NAME>).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qv {

struct TLauncherEnvironment {
  // The show file named by the launcher; empty when the player was started directly.
  std::string ShowFile;
  // The environment ("NAME=VALUE") the show was started with; empty when started
  // directly (the programs it starts then get the player's own environment).
  std::vector<std::string> HostEnvironment;
};

// The environment for programs the player starts, made from the player's environment
// env: every variable the launcher changed gets its value from before (or is removed
// when it had none), and the launcher's own QUORVEX_* variables are dropped.
std::vector<std::string> HostEnvironmentOf(const std::vector<std::string>& env);

// Reads what the launcher left in this process's environment and removes its
// QUORVEX_* variables from it. Call once, before any thread starts.
TLauncherEnvironment TakeLauncherEnvironment();

// A show file named by the launcher is used only when it is a regular file this user can
// read; otherwise nullopt with the reason.
std::optional<std::string> CheckShowFile(const std::string& path, std::string* why);

}  // namespace qv
