// Opening a show or database file for the tools: where the database starts (trailer or
// explicit offset) and the password, from the common options --package, --offset N and
// the password options (tools/password_input.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/show_session.h"
#include "app/stored_image.h"  // Sha256Hex, the one digest of stored bytes
#include "db/database.h"
#include "tools/pack_commands.h"

namespace qv::pack {

struct TOpenOptions {
  std::string File;
  bool Package = false;  // find the offset through the trailer
  int32_t Offset = 0;
  std::optional<std::string> Password;  // never printed
};

// Takes --package, --offset N and the password options out of args (leaving the
// rest). Returns false (with a message on stderr) for a malformed value, an unreadable
// password file or a prompt with no terminal.
bool TakeOpenOptions(TArgs& args, TOpenOptions& opt);

// An explicit, read-only database on the file at the resolved offset, with access
// checked. Raises EDatabaseError ("应用程序已损坏！" for a package whose trailer fails the
// check, "访问被拒绝" for a missing or wrong password).
std::unique_ptr<TTinyDatabase> OpenPackageDatabase(const TOpenOptions& opt, bool readOnly = true);

// Opens the show file as the player opens it (its settings record and a catalogue over
// its package), the password answering the show's prompt (none: nothing is typed).
// Returns "" when it opened, else what to tell the user: "应用程序已损坏！" or "访问被拒绝"
// with the reason.
std::string OpenShowSession(TShowSession& session, const std::string& show,
                            const std::optional<std::string>& password);

// Takes "--name VALUE" out of args; nullopt when absent.
std::optional<std::string> TakeOption(TArgs& args, const std::string& name);
bool TakeFlag(TArgs& args, const std::string& name);

}  // namespace qv::pack
