// Where the tools get a password from, so that it need not stand on the command line
// (where other users of the machine can read it in the process list):
//   --password TEXT        the text itself (for scripts);
//   --password-file FILE   the first line of FILE, without its line end;
//   --password -           typed on the terminal, without echo.
#pragma once

#include <optional>
#include <string>

#include "tools/pack_commands.h"

namespace qv::pack {

// The note --help prints below a command that takes a password.
extern const char* const kPasswordHelp;

// Takes the password options out of args and resolves them. Returns false (with a
// message on stderr, prefixed by who) when more than one is given, the file cannot be
// read or no terminal is there to ask on. With confirm, a typed password is asked for
// twice and must match. The password is never printed.
bool TakePasswordOptions(TArgs& args, std::optional<std::string>& password, const char* who,
                         bool confirm = false);

// The first line of the file, without "\n" or "\r\n"; nullopt when it cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& path);

// Shows prompt on the controlling terminal and reads one line with echo switched off
// (restored afterwards, also when a signal ends the program meanwhile). nullopt when
// the process has no terminal or the input ends before a line.
std::optional<std::string> PromptPassword(const char* prompt);

}  // namespace qv::pack
