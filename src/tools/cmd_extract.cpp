// quorvex-pack extract SHOW DIR: writes every stored image and track of a show into DIR
// under its stored file name and with its stored time, as the start page's export does,
// answering the overwrite question from the options. Each file is checked against the
// digest the builder recorded for it, where the show has one.
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "app/export.h"
#include "app/kestrin_utils.h"
#include "db/database.h"
#include "db/db_error.h"
#include "tools/pack_open.h"

namespace qv::pack {

namespace {

enum class TExisting { Stop, Overwrite, Skip };

class TExtractUi : public TExportUi {
 public:
  explicit TExtractUi(TExisting policy) : FPolicy(policy) {}

  TOverwriteAnswer AskOverwrite(const std::string&, const std::string& targetPath) override {
    if (FPolicy == TExisting::Overwrite) return TOverwriteAnswer::YesToAll;
    if (FPolicy == TExisting::Skip) return TOverwriteAnswer::No;
    throw EDatabaseError("quorvex-pack: " + targetPath +
                         " exists (use --overwrite or --skip-existing)");
  }

  void ExportCompleted(int64_t count, const std::string& targetFolder) override {
    std::printf("%s\n", CompletionText(count, targetFolder).c_str());
    std::fflush(stdout);
  }

  // A file whose bytes differ from the digest recorded when the show was built is still
  // written (it is what the show holds), but named, and the run fails at the end.
  bool WantsDigests() const override { return true; }
  void FileWritten(const std::string& storedName, const std::string& targetPath,
                   const TBytes& bytes, const std::optional<std::string>& digest) override {
    if (!digest || Sha256Hex(bytes) == *digest) return;
    std::fprintf(stderr,
                 "quorvex-pack extract: %s: the stored file does not match its digest "
                 "(written as stored to %s)\n",
                 storedName.c_str(), targetPath.c_str());
    Damaged = true;
  }
  bool Damaged = false;

 private:
  TExisting FPolicy;
};

}  // namespace

int CmdExtract(const TArgs& argsIn) {
  TArgs args = argsIn;
  for (const std::string& a : args)
    if (a == "--offset" || a.rfind("--offset=", 0) == 0) {
      return UsageError("extract");
    }
  TOpenOptions opt;
  if (!TakeOpenOptions(args, opt)) return 2;
  const bool overwrite = TakeFlag(args, "--overwrite");
  const bool skip = TakeFlag(args, "--skip-existing");
  if (args.size() != 2 || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0 ||
      (overwrite && skip)) {
    return UsageError("extract");
  }
  opt.File = args[0];
  opt.Package = true;  // a show is always found through its trailer
  const std::string& dir = args[1];
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "quorvex-pack: %s is not a folder\n", dir.c_str());
    return 1;
  }

  std::unique_ptr<TTinyDatabase> db;
  try {
    db = OpenPackageDatabase(opt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  TExtractUi ui(overwrite ? TExisting::Overwrite : skip ? TExisting::Skip : TExisting::Stop);
  // The cursors find the open database (with its password) by its name.
  TExportResult result = ExportFiles(db->DatabaseName(), db->StartOffset(), AddBackslash(dir), ui);
  if (result.Error) {
    std::fprintf(stderr, "%s\n", result.Error->c_str());
    return 1;
  }
  return ui.Damaged ? 1 : 0;
}

}  // namespace qv::pack
