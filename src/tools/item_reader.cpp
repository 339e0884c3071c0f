#include "tools/item_reader.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/package_schema.h"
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

struct TItemReader::TShow {
  std::unique_ptr<TTinyDatabase> Db;
  std::unique_ptr<TTinyTable> Images, Musics;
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
  try {
    std::unique_ptr<TTinyTable>& t = music ? show.Musics : show.Images;
    if (!t) {
      t = std::make_unique<TTinyTable>();
      t->SetDatabaseName(show.Db->DatabaseName());
      t->SetTableName(music ? package::musics::kTable : package::images::kTable);
      t->SetPhysicalOrder(true);
      t->SetReadOnly(true);
      t->Open();
    }
    if (item.Record < 0 || item.Record >= t->RecordCount())
      throw EMakeError(MakeProblem(TProblemKind::UnreadableItem, item.Show,
                                   std::string("the show has no ") +
                                       (music ? "track " : "picture ") +
                                       std::to_string(item.Record + 1) + " (it has " +
                                       std::to_string(t->RecordCount()) + ")"));
    t->SetRecNo(item.Record + 1);
    const char* data = music ? package::musics::kMusicData : package::images::kImageData;
    const char* date = music ? package::musics::kFileDateTime : package::images::kFileDateTime;
    out.Bytes = t->CreateBlobStream(t->FieldByName(data), bmRead)->Bytes();
    out.FileDateTime = t->FieldByName(date).AsDateTime();
  } catch (const EMakeError&) {
    throw;
  } catch (const EAccessDenied&) {
    throw EMakeError(MakeProblem(TProblemKind::AccessDenied, item.Show));
  } catch (const std::exception& e) {
    throw EMakeError(MakeProblem(TProblemKind::UnreadableItem, item.Show, e.what()));
  }
  std::string want = item.Sha256;
  for (char& c : want) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (want.empty()) return out;
  out.Sha256 = Sha256Hex(out.Bytes);
  if (want != out.Sha256) {
    project::TProblem changed = MakeProblem(TProblemKind::SourceChanged, item.Show);
    changed.Name = item.StoredName;
    throw EMakeError(std::move(changed));
  }
  return out;
}

}  // namespace qv::pack
