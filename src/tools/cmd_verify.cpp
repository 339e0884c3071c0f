// quorvex-pack verify: checks a show independently of how it was made. The structures
// (trailer, header, directory, table headers, record and index chains, blob areas) are
// walked from the raw bytes here; record values, blobs and the settings are then decoded
// through the engine, and index orders checked against the keys.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "app/package_check.h"
#include "app/package_schema.h"
#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "base/byte_order.h"
#include "base/file_util.h"
#include "db/db_error.h"
#include "db/field_compare.h"
#include "db/file_io.h"
#include "db/format.h"
#include "db/table.h"
#include "tools/pack_open.h"
#include "tools/show_runtime.h"

namespace qv::pack {

namespace {

// The show mapped read-only for the structure walk, which touches only the database's
// own structures (headers, tabs, records): the stored files in between are never paged
// in here. The file must not shrink while it is mapped (as with any checker reading a
// file another program truncates at the same time).
class TMappedFile {
 public:
  explicit TMappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      throw std::runtime_error(path + ": not a regular file");
    }
    if (st.st_size > 0) {
      FSize = size_t(st.st_size);
      void* m = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, fd, 0);
      FData = m == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(m);
    }
    const int err = errno;
    ::close(fd);
    if (FSize && !FData) throw std::runtime_error(path + ": " + std::strerror(err));
  }
  ~TMappedFile() {
    if (FData) ::munmap(const_cast<uint8_t*>(FData), FSize);
  }
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;
  const uint8_t* data() const { return FData; }
  size_t size() const { return FSize; }

 private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
};

class TVerifier {
 public:
  TVerifier(const TMappedFile& file, int32_t offset) : FFile(file), FOffset(offset) {}
  std::vector<std::string> Problems;

  void Fail(const std::string& what) { Problems.push_back(what); }

  // A database range [pos, pos + len) inside the database (between offset and trailer).
  bool In(int64_t pos, int64_t len) const { return pos >= 0 && len >= 0 && pos + len <= DbSize(); }
  int64_t DbSize() const { return int64_t(FFile.size()) - FOffset - fmt::kTrailerSize; }
  const uint8_t* At(int64_t pos) const { return FFile.data() + FOffset + pos; }

  bool Structure(std::vector<std::string>& tableNames) {
    if (!In(0, fmt::kFirstFreePos)) {
      Fail("the package is shorter than a database header");
      return false;
    }
    std::string sig(reinterpret_cast<const char*>(At(0)),
                    strnlen(reinterpret_cast<const char*>(At(0)), 7));
    std::string ver(reinterpret_cast<const char*>(At(7)),
                    strnlen(reinterpret_cast<const char*>(At(7)), 5));
    if (sig != "TinyDB") Fail("signature is not TinyDB");
    if (ver == "1.00" || ver.compare("2.0") > 0) Fail("version " + ver + " cannot be read");
    int32_t count = LoadLE32(At(fmt::kDirectoryPos));
    if (count < 0 || count > fmt::kMaxTables) {
      Fail("table count " + std::to_string(count) + " out of range");
      return false;
    }
    for (int t = 0; t < count; ++t) {
      int32_t pos = LoadLE32(At(fmt::kDirectoryPos + fmt::kDirPositions + 4 * t));
      if (!In(pos, fmt::kTableHeaderSize)) {
        Fail("table " + std::to_string(t) + ": header outside the database");
        tableNames.push_back("");
        continue;
      }
      tableNames.push_back(ReadName(At(pos)));
      Table(tableNames.back(), pos);
    }
    return Problems.empty();
  }

 private:
  void Table(const std::string& name, int32_t hpos) {
    const uint8_t* h = At(hpos);
    auto fail = [&](const std::string& w) { Fail("table " + name + ": " + w); };
    int32_t fields = LoadLE32(h + fmt::kThFieldCount), indexes = LoadLE32(h + fmt::kThIndexCount);
    int32_t total = LoadLE32(h + fmt::kThRecordTotal);
    if (fields < 0 || fields > fmt::kMaxFields) return fail("field count out of range");
    if (indexes < 0 || indexes > fmt::kMaxIndexes) return fail("index count out of range");
    if (total < 0 || int64_t(total) * 5 > DbSize()) return fail("record total out of range");
    std::vector<int> offsets, types;
    int size = 0;
    for (int f = 0; f < fields; ++f) {
      const uint8_t* e = h + fmt::kThFields + f * fmt::kFieldEntrySize;
      int w = FieldStoredWidth(e[fmt::kFeType], LoadLE32(e + fmt::kFeSize));
      if (w < 0)
        return fail("field " + ReadName(e) + " has an unsupported type " +
                    std::to_string(e[fmt::kFeType]));
      offsets.push_back(size);
      types.push_back(e[fmt::kFeType]);
      size += w;
    }
    // Record tab chain.
    std::vector<int32_t> recPos(static_cast<size_t>(total));
    std::vector<uint8_t> deleted(static_cast<size_t>(total));
    std::set<int32_t> seenBlocks;
    int32_t block = LoadLE32(h + fmt::kThRecordTabPos);
    for (int32_t done = 0; done < total;) {
      int32_t n = std::min(fmt::kItemsPerBlock, total - done);
      if (!In(block, 4 + int64_t(n) * 5) || !seenBlocks.insert(block).second)
        return fail("record tab chain broken at record " + std::to_string(done));
      for (int32_t k = 0; k < n; ++k) {
        recPos[size_t(done + k)] = LoadLE32(At(block) + 4 + 5 * k);
        deleted[size_t(done + k)] = At(block)[4 + 5 * k + 4];
      }
      done += n;
      block = LoadLE32(At(block));
    }
    for (int32_t r = 0; r < total; ++r) {
      if (!In(recPos[size_t(r)], size)) {
        fail("record " + std::to_string(r) + " lies outside the database");
        continue;
      }
      for (size_t f = 0; f < types.size(); ++f) {
        if (!IsBlobType(types[f])) continue;
        const uint8_t* d = At(recPos[size_t(r)] + offsets[f]);
        int32_t bpos = LoadLE32(d), bsize = LoadLE32(d + 4), cap = LoadLE32(d + 8);
        if (bsize == 0 && bpos == 0 && cap == 0) continue;  // a blob never written
        if (bsize < 0 || cap < bsize || cap % fmt::kBlobAlign != 0 || !In(bpos, cap))
          fail("record " + std::to_string(r) + ": blob descriptor (" + std::to_string(bpos) + ", " +
               std::to_string(bsize) + ", " + std::to_string(cap) + ") is not valid");
      }
    }
    // Index chains: every record exactly once, from the head.
    for (int i = 0; i < indexes; ++i) {
      const uint8_t* e = h + fmt::kThIndexes + i * fmt::kIndexEntrySize;
      std::string iname = ReadName(e);
      for (int k = 0; k < fmt::kMaxKeyFields; ++k) {
        int32_t fno = LoadLE32(e + fmt::kIeKeyFields + 4 * k);
        if (fno == -1) break;
        if (fno < 0 || fno >= fields)
          fail("index " + iname + " names field " + std::to_string(fno));
      }
      int32_t tab = LoadLE32(e + fmt::kIeIndexTabPos);
      if (total == 0) continue;
      std::vector<int32_t> next(static_cast<size_t>(total), -1);
      std::set<int32_t> seen;
      block = tab;
      bool ok = true;
      for (int32_t done = 0; done < total && ok;) {
        int32_t n = std::min(fmt::kItemsPerBlock, total - done);
        if (!In(block, 4 + int64_t(n) * 8) || !seen.insert(block).second) {
          fail("index " + iname + ": tab chain broken");
          ok = false;
          break;
        }
        for (int32_t k = 0; k < n; ++k) {
          if (LoadLE32(At(block) + 4 + 8 * k) != done + k) {
            fail("index " + iname + ": item " + std::to_string(done + k) + " names another record");
            ok = false;
          }
          next[size_t(done + k)] = LoadLE32(At(block) + 4 + 8 * k + 4);
        }
        done += n;
        block = LoadLE32(At(block));
      }
      if (!ok) continue;
      std::vector<uint8_t> visited(static_cast<size_t>(total));
      int32_t rec = LoadLE32(e + fmt::kIeHead);
      int32_t steps = 0;
      for (; rec != -1 && steps <= total; ++steps) {
        if (rec < 0 || rec >= total || visited[size_t(rec)]) {
          fail("index " + iname + ": list loops or leaves the table");
          ok = false;
          break;
        }
        visited[size_t(rec)] = 1;
        rec = next[size_t(rec)];
      }
      if (ok && steps != total)
        fail("index " + iname + ": list covers " + std::to_string(steps) + " of " +
             std::to_string(total) + " records");
    }
  }

  const TMappedFile& FFile;
  int32_t FOffset;
};

// The stored files' contents against the digests our builder records beside them, taken
// while the decode pass has each file in hand. On a terminal, once the check has read
// enough to take a while, a progress line counts the files.
class TDigestCheck {
 public:
  explicit TDigestCheck(std::vector<std::string>& problems)
      : FProblems(problems), FProgress(::isatty(STDERR_FILENO) != 0) {}
  ~TDigestCheck() { EndProgress(); }

  // Whether some table lacked the digest field (a show from another builder).
  bool Missing = false;

  void Check(const std::string& where, const TBytes& bytes, const std::string& digest) {
    FBytes += int64_t(bytes.size());
    if (Sha256Hex(bytes) != digest)
      FProblems.push_back(where + "the stored file does not match its digest");
  }
  void CannotRead(const std::string& where, const std::exception& e) {
    FProblems.push_back(where + "the stored file cannot be read: " + e.what());
  }
  void Progress(const std::string& table, int done, int total) {
    if (!FProgress || FBytes < (int64_t(64) << 20)) return;
    std::fprintf(stderr, "\rchecking %s: %d of %d, %lld MB", table.c_str(), done, total,
                 static_cast<long long>(FBytes >> 20));
    std::fflush(stderr);
    FShown = true;
  }

 private:
  void EndProgress() {
    if (!FShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    FShown = false;
  }

  std::vector<std::string>& FProblems;
  bool FProgress;
  bool FShown = false;
  int64_t FBytes = 0;
};

// The stored-file table a name belongs to: its file, name and digest fields.
struct TStoredFiles {
  const char* Table;
  const char* Data;
  const char* Name;
  const char* Digest;
};
constexpr TStoredFiles kStoredFiles[] = {
    {package::images::kTable, package::images::kImageData, package::images::kFileName,
     package::images::kSha256},
    {package::musics::kTable, package::musics::kMusicData, package::musics::kFileName,
     package::musics::kSha256},
};

// Decodes every record and blob through the engine, once; checks the stored files
// against their digests on the way and index orders by key. In the stored-file tables
// a blob that cannot be decoded is named and the pass goes on; elsewhere it ends the
// table's check.
void DecodeAll(TTinyDatabase& db, const std::string& table, std::vector<std::string>& problems,
               TDigestCheck& digests) {
  TTinyTable t;
  t.SetDatabaseName(db.DatabaseName());
  t.SetTableName(table);
  t.SetPhysicalOrder(true);
  try {
    t.Open();
    const TStoredFiles* files = nullptr;
    for (const auto& s : kStoredFiles)
      if (table == s.Table) files = &s;
    TField* data = files ? t.FindField(files->Data) : nullptr;
    TField* name = files ? t.FindField(files->Name) : nullptr;
    TField* digest = files ? t.FindField(files->Digest) : nullptr;
    if (files && !digest) digests.Missing = true;
    const int total = t.RecordCount();
    int done = 0;
    for (t.First(); !t.Eof(); t.Next()) {
      for (int i = 0; i < t.FieldCount(); ++i) {
        TField& f = t.Fields(i);
        if (!f.IsBlob()) {
          (void)f.AsString();
        } else if (&f != data || !name) {
          t.CreateBlobStream(f, bmRead);
        } else {
          const std::string where = table + ": record " + std::to_string(t.CurrentRecordNumber()) +
                                    " (" + name->AsString() + "): ";
          try {
            auto stream = t.CreateBlobStream(f, bmRead);
            if (digest) digests.Check(where, stream->Bytes(), digest->AsString());
          } catch (const std::exception& e) {
            digests.CannotRead(where, e);
          }
        }
      }
      if (data) digests.Progress(table, ++done, total);
    }
    const auto& defs = t.TableIO()->FieldDefs();
    for (size_t ix = 0; ix < t.IndexDefs().size(); ++ix) {
      const auto& idx = t.IndexDefs()[ix];
      const TOrderList& order = t.TableIO()->OrderList(int(ix) + 1);
      TCompareOptions opt{(idx.Options & tiCaseInsensitive) != 0, false};
      for (size_t k = 1; k < order.size(); ++k) {
        int c = 0;
        for (int fno : idx.FieldIdxes) {
          TBytes a = t.TableIO()->ReadFieldOfRecord(order[k - 1].RecNo, fno);
          TBytes b = t.TableIO()->ReadFieldOfRecord(order[k].RecNo, fno);
          c = CompareFieldValues(defs[size_t(fno)].FieldType, a.data(), a.size(), b.data(),
                                 b.size(), opt);
          if (c) break;
        }
        if (idx.Options & tiDescending) c = -c;
        if (c > 0) {
          problems.push_back("table " + table + ": index " + idx.Name +
                             " is out of key order at record " + std::to_string(order[k].RecNo));
          break;
        }
      }
    }
  } catch (const std::exception& e) {
    problems.push_back("table " + table + ": " + e.what());
  }
}

}  // namespace

int CmdVerify(const TArgs& argsIn) {
  TArgs args = argsIn;
  TOpenOptions opt;
  if (!TakeOpenOptions(args, opt) || args.size() != 1) {
    return UsageError("verify");
  }
  opt.File = args[0];
  // The check reads every stored file, one large buffer after the other: keep freed
  // buffers for reuse instead of handing them back to the system and faulting fresh
  // pages in for the next one.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::vector<std::string> problems;
  std::vector<std::string> notices;  // said, but not failures
  int32_t offset = PackageStartOffset(opt.File);
  if (offset == 0) {
    std::printf("trailer: no valid package (应用程序已损坏！)\n");
    return 1;
  }
  std::unique_ptr<TMappedFile> file;
  try {
    file = std::make_unique<TMappedFile>(opt.File);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 1;
  }
  const TMappedFile& mapped = *file;
  if (offset < 0 || int64_t(offset) > int64_t(mapped.size()) - fmt::kTrailerSize) {
    std::printf("trailer: start offset %d lies outside the file\n", offset);
    return 1;
  }
  // A portable show's runtime: the archive against its SHA-256, and every entry of it.
  {
    std::string why;
    if (std::optional<runtime::THeader> h = FindRuntime(opt.File, &why)) {
      if (h->End() > uint64_t(offset)) problems.push_back("runtime: it overlaps the package");
      for (auto& p : VerifyRuntime(opt.File, *h)) problems.push_back(p);
    } else if (!why.empty()) {
      problems.push_back("runtime: " + why);
    }
  }
  TVerifier v(mapped, offset);
  std::vector<std::string> tables;
  bool structureOk = v.Structure(tables);
  problems.insert(problems.end(), v.Problems.begin(), v.Problems.end());
  if (structureOk) {
    opt.Offset = offset;
    try {
      std::unique_ptr<TTinyDatabase> db = OpenPackageDatabase(opt);
      {
        TDigestCheck digests(problems);
        for (const auto& t : tables) DecodeAll(*db, t, problems, digests);
        if (digests.Missing)
          notices.push_back(
              "digests: not recorded in this show; the contents of its stored files "
              "cannot be checked");
      }
      // The package tables the player reads.
      auto count = [&](const char* name) {
        TTinyTable t;
        t.SetDatabaseName(db->DatabaseName());
        t.SetTableName(name);
        t.SetPhysicalOrder(true);
        t.Open();
        return t.RecordCount();
      };
      for (const char* need : {package::settings::kTable, package::images::kTable,
                               package::musics::kTable, package::thumbs::kTable}) {
        try {
          count(need);
        } catch (const std::exception& e) {
          problems.push_back(std::string("table ") + need + ": " + e.what());
        }
      }
      try {
        TTinyTable s;
        s.SetDatabaseName(db->DatabaseName());
        s.SetTableName(package::settings::kTable);
        s.SetPhysicalOrder(true);
        s.Open();
        if (s.RecordCount() == 0)
          problems.push_back("settings: the table holds no record");
        else
          ReadSettingsRecord(
              s.CreateBlobStream(s.FieldByName(package::settings::kSettingData), bmRead)->Bytes());
      } catch (const std::exception& e) {
        problems.push_back(std::string("settings: ") + e.what());
      }
      try {
        TTinyTable im, th;
        for (auto [c, n] :
             {std::pair{&im, package::images::kTable}, std::pair{&th, package::thumbs::kTable}}) {
          c->SetDatabaseName(db->DatabaseName());
          c->SetTableName(n);
          c->SetPhysicalOrder(true);
          c->Open();
        }
        if (im.RecordCount() != th.RecordCount())
          problems.push_back("thumbnails: " + std::to_string(th.RecordCount()) + " for " +
                             std::to_string(im.RecordCount()) + " images");
        for (im.First(), th.First(); !im.Eof() && !th.Eof(); im.Next(), th.Next())
          if (im.FieldByName(package::images::kFileName).AsString() !=
              th.FieldByName(package::thumbs::kFileName).AsString())
            problems.push_back("thumbnails: record " + std::to_string(th.CurrentRecordNumber()) +
                               " belongs to another image");
        // A move the player cannot read is no fault of the package: that slide takes the
        // default move. Said, so a builder writing such values is noticed.
        if (TField* motion = im.FindField(package::images::kMotion))
          for (im.First(); !im.Eof(); im.Next()) {
            bool valid = true;
            ParseMotionText(motion->AsString(), &valid);
            if (!valid)
              notices.push_back("motion: record " + std::to_string(im.CurrentRecordNumber()) +
                                " (" + im.FieldByName(package::images::kFileName).AsString() +
                                ") holds no move that can be read; it takes the default move");
          }
      } catch (const std::exception& e) {
        problems.push_back(std::string("images: ") + e.what());
      }
    } catch (const std::exception& e) {
      // A refused password is said on standard error, as the other commands say it.
      if (dynamic_cast<const EAccessDenied*>(&e)) {
        for (const auto& p : problems) std::printf("%s\n", p.c_str());
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
      }
      problems.push_back(e.what());
    }
  }
  for (const auto& n : notices) std::printf("%s\n", n.c_str());
  for (const auto& p : problems) std::printf("%s\n", p.c_str());
  if (problems.empty()) {
    std::printf("%s: OK\n", opt.File.c_str());
    return 0;
  }
  return 1;
}

}  // namespace qv::pack
