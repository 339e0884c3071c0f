/*
 * Provides a command table without a video entry and a dispatcher that looks the first argument up
 * in it. Commands and PackMain have the same signatures as in pack_commands.cpp, so one program
 * can link only one of the two files.
 */
#include <cstdio>
#include <cstring>

#include "tools/pack_commands.h"

namespace qv::pack {

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> kCommands = {
      // Entries are added here as each subcommand lands.
      {"build",
       "build --out SHOW [--player PATH] [--settings FILE.json] [--set NAME=VALUE]... [--thumbnail "
       "FILE] "
       "[--compress] [--password TEXT --cipher NAME --mode 0-4] [--strip-paths] INPUT...",
       CmdBuild},
      {"info", "info SHOW [--password TEXT]", CmdInfo},
      {"verify", "verify SHOW [--password TEXT]", CmdVerify},
      {"dump", "dump FILE [--package | --offset N] [--password TEXT] [--table NAME]", CmdDump},
      {"facts", "facts FILE...", CmdFacts},
      {"caption", "caption --template TEXT FILE...", CmdCaption},
      {"effects", "effects --out DIR [--size WxH] [--from FILE --to FILE]", CmdEffects},
      {"extract", "extract SHOW DIR [--overwrite | --skip-existing] [--password TEXT]", CmdExtract},
  };
  return kCommands;
}

namespace {
void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: quorvex-pack COMMAND [ARGS...]\n\ncommands:\n");
  // Lists straight from the table, so a new entry shows up here without further work.
  for (const auto& c : Commands()) std::fprintf(out, "  %s\n", c.Usage);
}
}  // namespace

int PackMain(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    // Missing arguments are an error on stderr with status 2, while requested help goes to stdout
    // with status 0.
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const auto& c : Commands()) {
    // A --help after the command name is not caught here; it reaches the command among its
    // arguments.
    if (std::strcmp(argv[1], c.Name) == 0) return c.Run(TArgs(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "quorvex-pack: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}

}  // namespace qv::pack
