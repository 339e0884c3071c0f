#include "tools/show_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/kestrin_utils.h"
#include "app/package_check.h"
#include "app/package_schema.h"
#include "base/date_time.h"
#include "base/file_util.h"
#include "base/text_codec.h"
#include "db/create/db_create.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/table.h"
#include "picture/picture_format.h"
#include "picture/picture_metadata.h"
#include "picture/picture_reader.h"
#include "tools/pack_open.h"

namespace qv::pack {

namespace fs = std::filesystem;

namespace {

const QSize kThumbSize(160, 120);  // fits the browser's 120 x 90 strip with room to spare
const QSize kStartPictureSize(293, 180);

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Extension(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : Lower(name.substr(dot + 1));
}

TBytes JpegOf(const QImage& image, QSize fit) {
  QImage img = image;
  if (img.width() > fit.width() || img.height() > fit.height())
    img = img.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (img.hasAlphaChannel()) {
    // JPEG has no transparency: lay the picture on white.
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QImage src = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < flat.height(); ++y)
      for (int x = 0; x < flat.width(); ++x) {
        QRgb p = src.pixel(x, y);
        int a = qAlpha(p);
        flat.setPixel(x, y, qRgb(qRed(p) + 255 - a, qGreen(p) + 255 - a, qBlue(p) + 255 - a));
      }
    img = flat;
  }
  // The JPEG header carries the image's density, which Qt takes from the screen in a
  // widget program and sets to 100 dpi in a console one: fixed at 100 dpi, so the
  // maker and quorvex-pack write the same bytes wherever they run.
  img.setDotsPerMeterX(3937);
  img.setDotsPerMeterY(3937);
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "JPG", 85)) throw std::runtime_error("cannot encode a JPEG thumbnail");
  return TBytes(out.begin(), out.end());
}

// One item, read and (for pictures) decoded off the writer's thread.
struct TPrepared {
  std::string Label;  // the path, or "SHOW: name" for an item of an existing show
  TInputKind Kind = TInputKind::Other;
  std::string Skip;  // non-empty: the reason it is left out
  std::string StoredName;
  TBytes Bytes;
  std::string Sha256;  // of Bytes, lower-case hex
  double FileDateTime = 0;
  double ExifDateTime = 0;
  int Width = 0, Height = 0, ImageType = 0;
  TBytes Thumb;
  TBytes StartPicture;  // only when asked for
};

// What a worker starts from: a file to read, or the bytes of a show's record read
// already (the source shows are read on the builder's thread only).
struct TSource {
  std::string Label;
  std::string Path;  // the file; for a show's record the name its format is told by
  bool FromShow = false;
  bool Music = false;
  std::string StoredName;
  TBytes Bytes;
  double FileDateTime = 0;
};

// The stored name, or its last part when the whole is longer than a show can store.
std::string CheckedStoredName(const std::string& stored, std::string& skip) {
  std::string last =
      stored.substr(stored.rfind('/') == std::string::npos ? 0 : stored.rfind('/') + 1);
  for (const std::string& candidate : {stored, last}) {
    std::optional<std::string> bytes = Utf8ToCp936(candidate);
    if (!bytes) {
      skip = "its name cannot be written in code page 936, which shows store names in";
      return "";
    }
    if (bytes->size() <= size_t(package::kFileNameSize)) return candidate;
  }
  skip = "its name is longer than 255 bytes";
  return "";
}

TPrepared Prepare(TSource src, bool wantStartPicture, bool quickLook) {
  TPrepared p;
  p.Label = src.Label;
  p.Kind = src.Music ? TInputKind::Music : TInputKind::Other;
  try {
    p.StoredName = CheckedStoredName(src.StoredName, p.Skip);
    if (!p.Skip.empty()) return p;
    if (src.FromShow) {
      p.Bytes = std::move(src.Bytes);
      p.FileDateTime = src.FileDateTime;
    } else {
      struct stat st;
      if (::stat(src.Path.c_str(), &st) != 0) throw std::runtime_error(std::strerror(errno));
      p.FileDateTime = UnixToDateTime(st.st_mtime);
      p.Bytes = ReadWholeFile(src.Path);
    }
    p.Sha256 = Sha256Hex(p.Bytes);
    if (p.Kind == TInputKind::Music) return p;
    std::string format = DetectPictureFormat(p.Bytes.data(), p.Bytes.size());
    if (format.empty()) {
      p.Skip = "not a picture or music file";
      return p;
    }
    if (quickLook) {
      TPictureFacts facts;
      TTiffHints hints;
      ReadPictureMetadata(p.Bytes.data(), p.Bytes.size(), format, facts, hints);
      p.Kind = TInputKind::Picture;
      p.ExifDateTime = facts.ExifDateTime;
      return p;
    }
    TPicture pic = ReadPicture(p.Bytes, kThumbSize);
    if (!pic.Facts.Decoded) {
      p.Skip = "a " + format + " picture that cannot be decoded";
      return p;
    }
    p.Kind = TInputKind::Picture;
    p.Width = pic.Facts.Width;
    p.Height = pic.Facts.Height;
    p.ImageType = ImageTypeCode(format, src.Path);
    p.ExifDateTime = pic.Facts.ExifDateTime;
    p.Thumb = JpegOf(pic.Image, kThumbSize);
    if (wantStartPicture)
      p.StartPicture = JpegOf(ReadPicture(p.Bytes, kStartPictureSize).Image, kStartPictureSize);
  } catch (const std::exception& e) {
    p.Skip = e.what();
  }
  return p;
}

// The shows items are taken from, each opened once, read on the builder's thread.
class TSourceShows {
 public:
  explicit TSourceShows(const std::map<std::string, std::string>& passwords)
      : FPasswords(passwords) {}

  // The record's data and file date; checks the SHA-256 the project remembers.
  void Read(const project::TItem& item, bool music, TSource& out) {
    TTinyTable& t = Table(item.Show, music);
    if (item.Record < 0 || item.Record >= t.RecordCount())
      throw std::runtime_error(item.Show + ": the show has no " + (music ? "track " : "picture ") +
                               std::to_string(item.Record + 1) + " (it has " +
                               std::to_string(t.RecordCount()) + ")");
    t.SetRecNo(item.Record + 1);
    const char* dataField = music ? package::musics::kMusicData : package::images::kImageData;
    const char* dateField = music ? package::musics::kFileDateTime : package::images::kFileDateTime;
    out.Bytes = t.CreateBlobStream(t.FieldByName(dataField), bmRead)->Bytes();
    out.FileDateTime = t.FieldByName(dateField).AsDateTime();
    if (!item.Sha256.empty() && Lower(item.Sha256) != Sha256Hex(out.Bytes))
      throw std::runtime_error(item.Show + ": " + item.StoredName +
                               " is not the same as when it was added (its SHA-256 differs)");
  }

 private:
  struct TOpen {
    std::unique_ptr<TTinyDatabase> Db;
    std::unique_ptr<TTinyTable> Images, Musics;
  };
  TTinyTable& Table(const std::string& show, bool music) {
    TOpen& o = FOpen[show];
    if (!o.Db) {
      TOpenOptions opt;
      opt.File = show;
      opt.Package = true;
      if (auto it = FPasswords.find(show); it != FPasswords.end()) opt.Password = it->second;
      try {
        o.Db = OpenPackageDatabase(opt);
      } catch (const std::exception& e) {
        FOpen.erase(show);
        std::string why = e.what();
        if (why == "访问被拒绝") why += " (the show's password is wrong or missing)";
        throw std::runtime_error(show + ": " + why);
      }
    }
    std::unique_ptr<TTinyTable>& t = music ? o.Musics : o.Images;
    if (!t) {
      t = std::make_unique<TTinyTable>();
      t->SetDatabaseName(o.Db->DatabaseName());
      t->SetTableName(music ? package::musics::kTable : package::images::kTable);
      t->SetPhysicalOrder(true);
      t->SetReadOnly(true);
      t->Open();
    }
    return *t;
  }
  const std::map<std::string, std::string>& FPasswords;
  std::map<std::string, TOpen> FOpen;
};

// The message for a failed write of the show at out.
std::string WriteFailure(const std::string& out, int err) {
  if (err == ENOSPC || err == EDQUOT) return "not enough space on the disk for " + out;
  return "cannot write " + out + ": " + std::strerror(err);
}

void WriteShowAt(int fd, const uint8_t* data, size_t n, off_t pos, const std::string& out) {
  if (!WriteAllAt(fd, data, n, pos)) throw std::runtime_error(WriteFailure(out, errno));
}

TDatabaseSchema PackageSpec(const TBuildOptions& opt) {
  TDatabaseSchema schema;
  schema.Compressed = opt.Compress;
  if (opt.Password) {
    schema.Encrypted = true;
    schema.EncryptAlgo = opt.Cipher;
    schema.CipherMode = uint8_t(opt.Mode);
    schema.Password = *opt.Password;
  }
  schema.Tables = package::PackageTables(true);
  return schema;
}

void PutBlob(TTinyTable& t, const char* field, const TBytes& v) {
  t.CreateBlobStream(t.FieldByName(field), bmWrite)->Write(v.data(), v.size());
}

// The temporary output: removed unless committed.
struct TTempOutput {
  std::string Path;
  int Fd = -1;
  bool Committed = false;
  ~TTempOutput() {
    if (Fd >= 0) ::close(Fd);
    if (!Committed && !Path.empty()) ::unlink(Path.c_str());
  }
};

// Qt's plugin loader and Exiv2's XMP support set themselves up lazily and not safely
// from several threads at once: do it here, on one thread, before the workers start.
void WarmUpPictureCodecs() {
  Exiv2::XmpParser::initialize();
  (void)QImageReader::supportedImageFormats();
  (void)QImageWriter::supportedImageFormats();
  QImage probe(2, 2, QImage::Format_RGB32);
  probe.fill(Qt::gray);
  (void)ReadPicture(JpegOf(probe, QSize(2, 2)), QSize(1, 1));
}

}  // namespace

TInputKind ClassifyByName(const std::string& path) {
  return project::IsMusicName(path) ? TInputKind::Music : TInputKind::Other;
}

int ImageTypeCode(const std::string& format, const std::string& path) {
  static const char* kNames[] = {"n/a", "tiff", "gif", "jpeg", "pcx",  "bmp", "ico",  "cur",  "png",
                                 "wmf", "emf",  "tga", "ppm",  "jp2",  "j2k", "avix", "wbmp", "ps",
                                 "pdf", "psd",  "crw", "nef",  "cr2",  "orf", "raf",  "dng",  "mrw",
                                 "pef", "srf",  "arw", "avi",  "mpeg", "mpg", "wmv",  "mov"};
  std::string f = format;
  if (f == "pbm" || f == "pgm") f = "ppm";
  if (f == "tiff") {
    std::string ext = Extension(path);
    for (const char* raw : {"nef", "pef", "arw", "srf", "dng", "cr2", "orf"})
      if (ext == raw) f = raw;
  }
  for (int i = 0; i < int(std::size(kNames)); ++i)
    if (f == kNames[i]) return i;
  return 0;
}

TBuildReport BuildShow(const TBuildOptions& opt, const TBuildProgress& progress) {
  // A write past a file-size limit must fail as an error we clean up after, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);
  TBuildReport report;
  struct TJob {
    const project::TItem* Item;
    bool Music;
  };
  std::vector<TJob> jobs;
  for (const auto& it : opt.Pictures) jobs.push_back({&it, false});
  for (const auto& it : opt.Music) jobs.push_back({&it, true});
  const int total = int(jobs.size());
  auto labelOf = [](const project::TItem& it) {
    return it.FromShow() ? it.Show + ": " + it.StoredName : it.Path;
  };

  if (jobs.empty()) throw std::runtime_error("no files to put in the show");
  TBytes player = ReadWholeFile(opt.Player);
  report.PlayerBytes = int64_t(player.size());
  if (player.size() > size_t(INT32_MAX) / 2) throw std::runtime_error("the player is too large");

  const fs::path out = fs::absolute(opt.Out);
  const std::string outName = opt.Out;
  TTempOutput tmp;
  tmp.Path = (out.parent_path() / ("." + out.filename().string() + ".XXXXXX")).string();
  tmp.Fd = ::mkstemp(tmp.Path.data());
  if (tmp.Fd < 0) {
    tmp.Path.clear();
    throw std::runtime_error("cannot create a file in " + out.parent_path().string() + ": " +
                             std::strerror(errno));
  }
  WriteShowAt(tmp.Fd, player.data(), player.size(), 0, outName);
  const int32_t offset = int32_t(player.size());
  TBytes image = BuildDatabaseImage(PackageSpec(opt));
  WriteShowAt(tmp.Fd, image.data(), image.size(), offset, outName);

  TSourceShows sources(opt.ShowPasswords);
  TTinyDatabase db;
  db.SetDatabaseName("quorvex-build-" + std::to_string(::getpid()) + "-" +
                     std::to_string(intptr_t(&db)));
  db.SetFileName(tmp.Path);
  db.SetStartOffset(offset);
  if (opt.Password) db.SetPassword(*opt.Password);
  db.SetKeepConnection(true);
  // The package's writes fail with the database's own words; errno tells a full disk.
  auto guarded = [&](const auto& step) {
    try {
      errno = 0;
      step();
    } catch (const EBuildCancelled&) {
      throw;
    } catch (const EDatabaseError& e) {
      if (errno == ENOSPC || errno == EDQUOT)
        throw std::runtime_error(WriteFailure(outName, errno));
      throw;
    }
  };
  std::unique_ptr<TTinyTable> settings, images, musics, thumbs;
  auto cursor = [&](const char* table) {
    auto t = std::make_unique<TTinyTable>();
    t->SetDatabaseName(db.DatabaseName());
    t->SetTableName(table);
    t->Open();
    return t;
  };
  guarded([&] {
    db.Open();
    settings = cursor(package::settings::kTable);
    images = cursor(package::images::kTable);
    musics = cursor(package::musics::kTable);
    thumbs = cursor(package::thumbs::kTable);
  });

  // Decode in the background, two files ahead per core, while records are appended here
  // in order.
  const size_t window = std::max(2u, std::thread::hardware_concurrency() * 2);
  std::deque<std::future<TPrepared>> pending;
  size_t next = 0;
  bool needStart = !opt.Thumbnail;
  TBytes startPicture;
  auto launch = [&] {
    while (pending.size() < window && next < jobs.size()) {
      const TJob& job = jobs[next];
      TSource src;
      src.Label = labelOf(*job.Item);
      src.Music = job.Music;
      src.StoredName = job.Item->StoredName;
      src.Path = job.Item->FromShow() ? job.Item->StoredName : job.Item->Path;
      if (job.Item->FromShow()) {
        src.FromShow = true;
        sources.Read(*job.Item, job.Music, src);
      }
      bool wantStart = needStart && next == 0 && !job.Music && !opt.QuickLook;
      pending.push_back(
          std::async(std::launch::async, Prepare, std::move(src), wantStart, opt.QuickLook));
      ++next;
    }
  };
  if (opt.Thumbnail) {
    TPicture pic = ReadPicture(ReadWholeFile(*opt.Thumbnail), kStartPictureSize);
    if (!pic.Facts.Decoded)
      throw std::runtime_error(*opt.Thumbnail + ": not a picture that can be decoded");
    startPicture = JpegOf(pic.Image, kStartPictureSize);
  }
  WarmUpPictureCodecs();
  launch();
  int done = 0;
  while (!pending.empty()) {
    if (progress && !progress(done, total, labelOf(*jobs[size_t(done)].Item)))
      throw EBuildCancelled();
    TPrepared p = pending.front().get();
    pending.pop_front();
    launch();
    ++done;
    if (!p.Skip.empty()) {
      report.Skipped.push_back(p.Label + ": " + p.Skip);
      continue;
    }
    guarded([&] {
      if (p.Kind == TInputKind::Music) {
        musics->Append();
        musics->FieldByName(package::musics::kFileName).SetAsString(p.StoredName);
        musics->FieldByName(package::musics::kFileDateTime).SetAsDateTime(p.FileDateTime);
        PutBlob(*musics, package::musics::kMusicData, p.Bytes);
        musics->FieldByName(package::musics::kSha256).SetAsString(p.Sha256);
        musics->Post();
        ++report.Tracks;
        return;
      }
      if (startPicture.empty() && !p.StartPicture.empty()) startPicture = p.StartPicture;
      needStart = false;
      images->Append();
      images->FieldByName(package::images::kFileName).SetAsString(p.StoredName);
      images->FieldByName(package::images::kFileDateTime).SetAsDateTime(p.FileDateTime);
      images->FieldByName(package::images::kExifDateTime).SetAsDateTime(p.ExifDateTime);
      PutBlob(*images, package::images::kImageData, p.Bytes);
      images->FieldByName(package::images::kSha256).SetAsString(p.Sha256);
      images->Post();
      ++report.Images;
      if (opt.QuickLook) return;
      thumbs->Append();
      thumbs->FieldByName(package::thumbs::kFileName).SetAsString(p.StoredName);
      thumbs->FieldByName(package::thumbs::kWidth).SetAsInteger(p.Width);
      thumbs->FieldByName(package::thumbs::kHeight).SetAsInteger(p.Height);
      thumbs->FieldByName(package::thumbs::kSize).SetAsInteger(int32_t(p.Bytes.size()));
      thumbs->FieldByName(package::thumbs::kImageType).SetAsInteger(p.ImageType);
      PutBlob(*thumbs, package::thumbs::kThumbData, p.Thumb);
      thumbs->Post();
    });
  }
  if (report.Images == 0 && report.Tracks == 0) {
    std::string why = "none of the inputs is a picture or music file";
    if (!report.Skipped.empty()) why += " (" + report.Skipped.front() + ")";
    throw std::runtime_error(why);
  }
  if (progress && !progress(total, total, "")) throw EBuildCancelled();
  guarded([&] {
    // The first picture may have been skipped: make the start picture from the first kept one.
    if (startPicture.empty() && report.Images > 0 && !opt.QuickLook) {
      images->First();
      TBytes first =
          images->CreateBlobStream(images->FieldByName(package::images::kImageData), bmRead)
              ->Bytes();
      startPicture = JpegOf(ReadPicture(first, kStartPictureSize).Image, kStartPictureSize);
    }
    settings->Append();
    PutBlob(*settings, package::settings::kSettingData, WriteSettingsRecord(opt.Settings));
    PutBlob(*settings, package::settings::kThumbnail, startPicture);
    settings->Post();

    for (auto* t : {settings.get(), images.get(), musics.get(), thumbs.get()}) t->Close();
    db.Close();
  });

  struct stat st;
  if (::fstat(tmp.Fd, &st) != 0) throw std::runtime_error(std::strerror(errno));
  uint8_t trailer[8];
  MakeTrailer(offset, trailer);
  WriteShowAt(tmp.Fd, trailer, sizeof trailer, st.st_size, outName);
  report.PackageBytes = st.st_size - offset;
  if (::fsync(tmp.Fd) != 0) throw std::runtime_error(WriteFailure(outName, errno));
  ::fchmod(tmp.Fd, 0755);
  if (::close(tmp.Fd) != 0) {
    tmp.Fd = -1;
    throw std::runtime_error(WriteFailure(outName, errno));
  }
  tmp.Fd = -1;
  if (::rename(tmp.Path.c_str(), out.c_str()) != 0)
    throw std::runtime_error("cannot rename the show into place: " +
                             std::string(std::strerror(errno)));
  tmp.Committed = true;
  return report;
}

TBuildOptions OptionsFromProject(const project::TProject& p, const std::string& out,
                                 const std::string& player,
                                 const std::optional<std::string>& password,
                                 const std::map<std::string, std::string>& showPasswords) {
  TBuildOptions opt;
  opt.Out = out;
  opt.Player = player;
  opt.Pictures = p.Pictures;
  opt.Music = p.Music;
  opt.Settings = p.Settings;
  if (!p.Package.Thumbnail.empty()) opt.Thumbnail = p.Package.Thumbnail;
  opt.Compress = p.Package.Compress;
  if (p.Package.Encrypted) opt.Password = password;
  opt.Cipher = p.Package.Cipher;
  opt.Mode = p.Package.Mode;
  opt.ShowPasswords = showPasswords;
  return opt;
}

}  // namespace qv::pack
