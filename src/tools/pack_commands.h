// The subcommands of quorvex-pack. Each lives in its own cmd_*.cpp.
#pragma once

#include <string>
#include <vector>

namespace qv::pack {

using TArgs = std::vector<std::string>;

// Each returns the process exit status: 0 success, 1 failure (message on stderr),
// 2 usage error.
int CmdDump(const TArgs& args);
int CmdInfo(const TArgs& args);
int CmdVerify(const TArgs& args);
int CmdExtract(const TArgs& args);
int CmdBuild(const TArgs& args);
int CmdFacts(const TArgs& args);
int CmdCaption(const TArgs& args);
int CmdEffects(const TArgs& args);
int CmdVideo(const TArgs& args);

struct TCommand {
  const char* Name;
  const char* Usage;
  int (*Run)(const TArgs&);
};

// The table of available subcommands and the dispatcher (pack_commands.cpp). Each
// command's usage text there is the only one: the top-level usage lists them all.
const std::vector<TCommand>& Commands();
// Prints the named command's usage on standard error; returns 2 (a usage error).
int UsageError(const char* name);
int PackMain(int argc, char** argv);

}  // namespace qv::pack
