/*
 * Takes the common options out of an argument list and opens a show in one of two ways.
 * TakeOpenOptions fills a TOpenOptions for OpenPackageDatabase, which gives direct access to the
 * records, while OpenShowSession goes through the player's session with a ready-made password
 * answer. The Take functions edit args in place, so a command parses only what they leave.
 */
#include "tools/pack_open.h"

#include <atomic>
#include <cstdio>

#include "app/package_check.h"
#include "db/db_error.h"
#include "tools/password_input.h"

namespace qv::pack {

std::optional<std::string> TakeOption(TArgs& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    // The next word is taken as the value whatever it looks like. A bare name at the very end has
    // no value and stays in args for the caller to find.
    if (args[i] == name && i + 1 < args.size()) {
      std::string v = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      return v;
    }
    // For "--size=720p" the value starts at position 7. Including the "=" in the prefix keeps
    // --password from matching --password-file=FILE.
    if (args[i].rfind(name + "=", 0) == 0) {
      std::string v = args[i].substr(name.size() + 1);
      args.erase(args.begin() + long(i));
      return v;
    }
  }
  return std::nullopt;
}

bool TakeFlag(TArgs& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == name) {
      args.erase(args.begin() + long(i));
      return true;
    }
  return false;
}

bool TakeOpenOptions(TArgs& args, TOpenOptions& opt) {
  opt.Package = TakeFlag(args, "--package");
  if (auto off = TakeOption(args, "--offset")) {
    char* end = nullptr;
    // Base 0 also reads hexadecimal and octal: 0x10 is 16 and 010 is 8. Empty text needs its own
    // test below, since there end already points at the terminator.
    long long v = std::strtoll(off->c_str(), &end, 0);
    if (off->empty() || *end || v < 0 || v > INT32_MAX) {
      std::fprintf(stderr, "quorvex-pack: --offset needs a number from 0 to 2147483647\n");
      return false;
    }
    opt.Offset = int32_t(v);
  }
  return TakePasswordOptions(args, opt.Password, "quorvex-pack");
}

std::unique_ptr<TTinyDatabase> OpenPackageDatabase(const TOpenOptions& opt, bool readOnly) {
  int32_t offset = opt.Offset;
  if (opt.Package) {
    offset = PackageStartOffset(opt.File);
    // Zero is the answer for a file without a usable package, so it must not go on as a start
    // offset. With Package set, opt.Offset is ignored.
    if (offset == 0) throw EDatabaseError("应用程序已损坏！");
  }
  // Gives each database its own name within the process, since TItemReader refers to an open
  // database by that name.
  static std::atomic<int> serial{0};
  auto db = std::make_unique<TTinyDatabase>();
  db->SetDatabaseName("quorvex-pack-" + std::to_string(++serial));
  db->SetFileName(opt.File);
  db->SetStartOffset(offset);
  db->SetReadOnly(readOnly);
  db->SetKeepConnection(true);
  if (opt.Password) db->SetPassword(*opt.Password);
  db->Open();
  db->CheckAccess();  // every tool reads records: the password must fit
  return db;
}

std::string OpenShowSession(TShowSession& session, const std::string& show,
                            const std::optional<std::string>& password) {
  // The password is captured by copy, so the prompt does not depend on the caller's string staying
  // alive.
  SetPasswordPrompt([password](const std::string&) { return password; });
  session.Open(show, [] { return true; });
  switch (session.Result()) {
    case TStartupResult::Ok:
      return "";
    case TStartupResult::AccessDenied:
    case TStartupResult::Cancelled:
      return std::string(msg::kAccessDenied) +
             (password ? " (wrong password)" : " (the show needs a password)");
    default:
      return "应用程序已损坏！";
  }
}

}  // namespace qv::pack
