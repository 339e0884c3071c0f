/*
 * Holds the command table and the dispatcher that runs the chosen entry. PackMain answers
 * top-level help itself, looks the first argument up in Commands(), then prints that entry's usage
 * or passes the remaining arguments to its Run function. The Usage strings are also searched for
 * the word PASSWORD, so their wording decides which help is printed.
 */
#include "tools/pack_commands.h"

#include <cstdio>
#include <cstring>

#include "tools/password_input.h"

namespace qv::pack {

const std::vector<TCommand>& Commands() {
  // Built on the first call and shared by reference afterwards. Without QV_HAVE_UI the video entry
  // is absent, so that name is answered as an unknown command.
  static const std::vector<TCommand> kCommands = {
      // Entries are added here as each subcommand lands.
      {"build",
       "build --out SHOW (--project FILE.qvproj | INPUT...) [--thin [--player PATH] | --runtime "
       "FILE] [--settings FILE.json] [--set NAME=VALUE]... [--thumbnail FILE] [--compress] "
       "[--motion gentle|off] "
       "[PASSWORD [--cipher Blowfish|Twofish|Gost] [--mode 0-4]] [--keep-paths | --strip-paths]",
       CmdBuild},
      {"info", "info SHOW [--offset N] [PASSWORD] | info --licences SHOW", CmdInfo},
      {"verify", "verify SHOW [PASSWORD]", CmdVerify},
      {"dump",
       "dump FILE [--package | --offset N] [PASSWORD] [--table NAME [--filter EXPRESSION "
       "[--filter-options caseInsensitive,noPartialCompare]]]",
       CmdDump},
      {"facts", "facts FILE...", CmdFacts},
      {"caption", "caption --template TEXT FILE...", CmdCaption},
      {"effects", "effects --out DIR [--size WxH] [--from FILE --to FILE]", CmdEffects},
      {"extract", "extract SHOW DIR [--overwrite | --skip-existing] [PASSWORD]", CmdExtract},
#ifdef QV_HAVE_UI
      {"video",
       "video SHOW --out FILE [--size 720p|1080p|2160p|WxH] [--fps 24|25|30|50|60] "
       "[--format mp4|webm] [--quality N] [--seconds N] [--seed N] [PASSWORD]",
       CmdVideo},
#endif
  };
  return kCommands;
}

namespace {

bool TakesPassword(const TCommand& c) {
  // The match is case-sensitive: the usage of "info" contains PASSWORD and gets the password help,
  // while a usage that spelled out only "--password" would not.
  return std::strstr(c.Usage, "PASSWORD") != nullptr;
}

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: quorvex-pack COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& c : Commands()) std::fprintf(out, "  %s\n", c.Usage);
  std::fprintf(out,
               "\nPASSWORD is one of --password TEXT, --password-file FILE, --password -\n"
               "'quorvex-pack COMMAND --help' shows the usage of one command.\n\n%s",
               kPasswordHelp);
}

// --help or -h anywhere before a "--" asks for the command's usage.
bool AsksForHelp(int argc, char** argv) {
  // Starts at 2 to skip the program and command names. In "dump -- --help" the scan ends at the
  // "--", so the help word goes to the command as an ordinary argument.
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--")) return false;
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) return true;
  }
  return false;
}

void PrintCommandUsage(const TCommand& c, FILE* out) {
  std::fprintf(out, "usage: quorvex-pack %s\n", c.Usage);
  if (TakesPassword(c))
    std::fprintf(out,
                 "\nPASSWORD is one of --password TEXT, --password-file FILE, --password -\n%s",
                 kPasswordHelp);
}

}  // namespace

// The name has to match a table entry for anything to be printed; the result is 2 either way, so a
// command can return this call directly.
int UsageError(const char* name) {
  for (const auto& c : Commands())
    if (std::strcmp(c.Name, name) == 0) PrintCommandUsage(c, stderr);
  return 2;
}

int PackMain(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    // Running without arguments is an error, with usage on stderr and status 2; asking for help is
    // a success, on stdout with status 0.
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const auto& c : Commands()) {
    if (std::strcmp(argv[1], c.Name) == 0) {
      // Checked before Run, so a help request starts no work, whatever the other arguments are.
      if (AsksForHelp(argc, argv)) {
        PrintCommandUsage(c, stdout);
        return 0;
      }
      // Drops the program and command names: "quorvex-pack info a.show" gives the command the
      // single argument "a.show".
      return c.Run(TArgs(argv + 2, argv + argc));
    }
  }
  std::fprintf(stderr, "quorvex-pack: unknown command '%s'\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}

}  // namespace qv::pack
