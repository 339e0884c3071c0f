/*
 * Turns a project item into its bytes, taken from a file on disk or from a record in another
 * show's database. A show is opened at its first item and cached by path, and its picture and
 * music readers are made over that open database when first needed. Failures to open or read, and
 * digest mismatches, leave as EMakeError carrying a problem for the report.
 */
#include "tools/item_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/stored_image.h"
#include "base/date_time.h"
#include "base/file_util.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/table.h"
#include "tools/pack_open.h"

namespace qv::pack {

using project::EMakeError;
using project::MakeProblem;
using project::TProblemKind;

// Db is declared first, so member destruction, which runs in reverse, also releases the readers
// before the database.
struct TItemReader::TShow {
  std::unique_ptr<TTinyDatabase> Db;
  std::unique_ptr<TImageRecordReader> Images, Musics;
};

TItemReader::TItemReader(std::map<std::string, std::string> passwords)
    : FPasswords(std::move(passwords)) {}

TItemReader::~TItemReader() {
  // Cursors close before their database.
  for (auto& [path, show] : FShows) {
    show->Images.reset();
    show->Musics.reset();
  }
}

TItemReader::TShow& TItemReader::Open(const std::string& show) {
  // Indexing inserts an empty slot for a new path, and the null pointer marks it as not yet open.
  // Map nodes do not move, so the reference stays valid while the database opens.
  std::unique_ptr<TShow>& s = FShows[show];
  if (s) return *s;
  auto opened = std::make_unique<TShow>();
  TOpenOptions opt;
  opt.File = show;
  opt.Package = true;
  if (auto it = FPasswords.find(show); it != FPasswords.end()) opt.Password = it->second;
  try {
    opened->Db = OpenPackageDatabase(opt);
  } catch (const EAccessDenied&) {
    // The empty slot has to go: the destructor dereferences each entry, and a later call can then
    // try again. The reference s dangles after this, so nothing may use it before the throw.
    FShows.erase(show);
    throw EMakeError(MakeProblem(TProblemKind::AccessDenied, show));
  } catch (const std::exception& e) {
    FShows.erase(show);
    throw EMakeError(MakeProblem(TProblemKind::UnreadableItem, show, e.what()));
  }
  s = std::move(opened);
  return *s;
}

TItemBytes TItemReader::Read(const project::TItem& item, bool music) {
  TItemBytes out;
  if (!item.FromShow()) {
    struct stat st;
    if (::stat(item.Path.c_str(), &st) != 0)
      throw EMakeError(MakeProblem(TProblemKind::UnreadableItem, item.Path, std::strerror(errno)));
    out.FileDateTime = UnixToDateTime(st.st_mtime);
    try {
      out.Bytes = ReadWholeFile(item.Path);
    } catch (const std::exception& e) {
      throw EMakeError(MakeProblem(TProblemKind::UnreadableItem, item.Path, e.what()));
    }
    return out;
  }
  TShow& show = Open(item.Show);
  // The record through the package reader every record is read with; its SHA-256 is
  // checked there when the item remembers one.
  std::unique_ptr<TImageRecordReader>& reader = music ? show.Musics : show.Images;
  if (!reader)
    reader = std::make_unique<TImageRecordReader>(TPackageRef{show.Db->DatabaseName(), 0}, true);
  TStoredImage stored;
  if (!reader->Read(item.Record, stored, item.Sha256, music)) {
    switch (reader->Failure()) {
      case TReadFailure::AccessDenied:
        throw EMakeError(MakeProblem(TProblemKind::AccessDenied, item.Show));
      case TReadFailure::Changed: {
        project::TProblem changed = MakeProblem(TProblemKind::SourceChanged, item.Show);
        changed.Name = item.StoredName;
        throw EMakeError(std::move(changed));
      }
      // Records count from zero in the code and from one in the message: record 4 is reported as
      // picture 5. A negative table count is shown as 0.
      case TReadFailure::NoRecord:
        throw EMakeError(
            MakeProblem(TProblemKind::UnreadableItem, item.Show,
                        std::string("the show has no ") + (music ? "track " : "picture ") +
                            std::to_string(item.Record + 1) + " (it has " +
                            std::to_string(std::max(0, reader->TableRecords())) + ")"));
      default:
        throw EMakeError(
            MakeProblem(TProblemKind::UnreadableItem, item.Show, reader->FailureText()));
    }
  }
  out.Bytes = std::move(stored.Data);
  out.FileDateTime = stored.Facts.FileDateTime;
  if (!item.Sha256.empty()) {
    // Checked by the reader: the digest is the item's, in lower case.
    out.Sha256 = item.Sha256;
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : out.Sha256) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace qv::pack
