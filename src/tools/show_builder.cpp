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
#include <csignal>
#include <cstring>
#include <deque>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <future>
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
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "JPG", 85)) throw std::runtime_error("cannot encode a JPEG thumbnail");
  return TBytes(out.begin(), out.end());
}

// One input file, read and (for pictures) decoded off the writer's thread.
struct TPrepared {
  std::string Path;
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

std::string StoredNameFor(const std::string& path, bool strip, std::string& skip) {
  std::string full = fs::absolute(path).lexically_normal().string();
  std::string name = fs::path(path).filename().string();
  for (const std::string& candidate : {strip ? name : full, name}) {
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

TPrepared Prepare(const std::string& path, bool strip, bool wantStartPicture) {
  TPrepared p;
  p.Path = path;
  p.Kind = ClassifyByName(path);
  try {
    p.StoredName = StoredNameFor(path, strip, p.Skip);
    if (!p.Skip.empty()) return p;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error(std::strerror(errno));
    p.FileDateTime = UnixToDateTime(st.st_mtime);
    p.Bytes = ReadWholeFile(path);
    p.Sha256 = Sha256Hex(p.Bytes);
    if (p.Kind == TInputKind::Music) return p;
    std::string format = DetectPictureFormat(p.Bytes.data(), p.Bytes.size());
    if (format.empty()) {
      p.Skip = "not a picture or music file";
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
    p.ImageType = ImageTypeCode(format, path);
    p.ExifDateTime = pic.Facts.ExifDateTime;
    p.Thumb = JpegOf(pic.Image, kThumbSize);
    if (wantStartPicture)
      p.StartPicture = JpegOf(ReadPicture(p.Bytes, kStartPictureSize).Image, kStartPictureSize);
  } catch (const std::exception& e) {
    p.Skip = e.what();
  }
  return p;
}

void WriteShowAt(int fd, const uint8_t* data, size_t n, off_t pos) {
  if (!WriteAllAt(fd, data, n, pos))
    throw std::runtime_error(std::string("cannot write the show: ") + std::strerror(errno));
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
  static const char* kMusic[] = {"mp3", "wav", "wma", "ogg", "flac", "m4a"};
  std::string ext = Extension(path);
  for (const char* m : kMusic)
    if (ext == m) return TInputKind::Music;
  return TInputKind::Other;
}

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) &&
        std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && a[i2] == '0') ++i2;
      while (j2 < b.size() && b[j2] == '0') ++j2;
      size_t ie = i2, je = j2;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      if (ie - i2 != je - j2) return ie - i2 < je - j2;
      int c = a.compare(i2, ie - i2, b, j2, je - j2);
      if (c != 0) return c < 0;
      i = ie;
      j = je;
      continue;
    }
    int x = std::tolower(static_cast<unsigned char>(a[i])),
        y = std::tolower(static_cast<unsigned char>(b[j]));
    if (x != y) return x < y;
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // a stable tie-break between names equal but for case or zeros
}

std::vector<std::string> ExpandInputs(const std::vector<std::string>& inputs,
                                      std::vector<std::string>& skipped) {
  std::vector<std::string> files;
  std::function<void(const fs::path&)> walk = [&](const fs::path& dir) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(*it);
    if (ec) skipped.push_back(dir.string() + ": " + ec.message());
    std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
      return NaturalLess(x.path().filename().string(), y.path().filename().string());
    });
    for (const auto& e : entries) {
      std::error_code ec2;
      if (e.is_directory(ec2))
        walk(e.path());
      else if (e.is_regular_file(ec2))
        files.push_back(e.path().string());
      else
        skipped.push_back(e.path().string() + ": not a regular file");
    }
  };
  for (const std::string& in : inputs) {
    std::error_code ec;
    if (fs::is_directory(in, ec))
      walk(in);
    else if (fs::exists(in, ec))
      files.push_back(in);
    else
      skipped.push_back(in + ": no such file or folder");
  }
  return files;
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

TBuildReport BuildShow(const TBuildOptions& opt, const std::function<void(int, int)>& progress) {
  // A write past a file-size limit must fail as an error we clean up after, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);
  TBuildReport report;
  std::vector<std::string> files = ExpandInputs(opt.Inputs, report.Skipped);

  if (files.empty()) throw std::runtime_error("no files to put in the show");
  TBytes player = ReadWholeFile(opt.Player);
  report.PlayerBytes = int64_t(player.size());
  if (player.size() > size_t(INT32_MAX) / 2) throw std::runtime_error("the player is too large");

  fs::path out = fs::absolute(opt.Out);
  TTempOutput tmp;
  tmp.Path = (out.parent_path() / ("." + out.filename().string() + ".XXXXXX")).string();
  tmp.Fd = ::mkstemp(tmp.Path.data());
  if (tmp.Fd < 0) {
    tmp.Path.clear();
    throw std::runtime_error("cannot create a file in " + out.parent_path().string() + ": " +
                             std::strerror(errno));
  }
  WriteShowAt(tmp.Fd, player.data(), player.size(), 0);
  const int32_t offset = int32_t(player.size());
  TBytes image = BuildDatabaseImage(PackageSpec(opt));
  WriteShowAt(tmp.Fd, image.data(), image.size(), offset);

  TTinyDatabase db;
  db.SetDatabaseName("quorvex-build-" + std::to_string(::getpid()) + "-" +
                     std::to_string(intptr_t(&db)));
  db.SetFileName(tmp.Path);
  db.SetStartOffset(offset);
  if (opt.Password) db.SetPassword(*opt.Password);
  db.SetKeepConnection(true);
  db.Open();
  auto cursor = [&](const char* table) {
    auto t = std::make_unique<TTinyTable>();
    t->SetDatabaseName(db.DatabaseName());
    t->SetTableName(table);
    t->Open();
    return t;
  };
  auto settings = cursor(package::settings::kTable), images = cursor(package::images::kTable),
       musics = cursor(package::musics::kTable), thumbs = cursor(package::thumbs::kTable);

  // Decode in the background, two files ahead per core, while records are appended here
  // in input order.
  const size_t window = std::max(2u, std::thread::hardware_concurrency() * 2);
  std::deque<std::future<TPrepared>> pending;
  size_t next = 0;
  bool needStart = !opt.Thumbnail;
  TBytes startPicture;
  auto launch = [&] {
    while (pending.size() < window && next < files.size()) {
      bool wantStart = needStart && next == 0;
      pending.push_back(
          std::async(std::launch::async, Prepare, files[next], opt.StripPaths, wantStart));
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
    TPrepared p = pending.front().get();
    pending.pop_front();
    launch();
    ++done;
    if (progress) progress(done, int(files.size()));
    if (!p.Skip.empty()) {
      report.Skipped.push_back(p.Path + ": " + p.Skip);
      continue;
    }
    if (p.Kind == TInputKind::Music) {
      musics->Append();
      musics->FieldByName(package::musics::kFileName).SetAsString(p.StoredName);
      musics->FieldByName(package::musics::kFileDateTime).SetAsDateTime(p.FileDateTime);
      PutBlob(*musics, package::musics::kMusicData, p.Bytes);
      musics->FieldByName(package::musics::kSha256).SetAsString(p.Sha256);
      musics->Post();
      ++report.Tracks;
      continue;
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
    thumbs->Append();
    thumbs->FieldByName(package::thumbs::kFileName).SetAsString(p.StoredName);
    thumbs->FieldByName(package::thumbs::kWidth).SetAsInteger(p.Width);
    thumbs->FieldByName(package::thumbs::kHeight).SetAsInteger(p.Height);
    thumbs->FieldByName(package::thumbs::kSize).SetAsInteger(int32_t(p.Bytes.size()));
    thumbs->FieldByName(package::thumbs::kImageType).SetAsInteger(p.ImageType);
    PutBlob(*thumbs, package::thumbs::kThumbData, p.Thumb);
    thumbs->Post();
    ++report.Images;
  }
  if (report.Images == 0 && report.Tracks == 0)
    throw std::runtime_error("none of the inputs is a picture or music file");
  // The first picture may have been skipped: make the start picture from the first kept one.
  if (startPicture.empty() && report.Images > 0) {
    images->First();
    TBytes first =
        images->CreateBlobStream(images->FieldByName(package::images::kImageData), bmRead)->Bytes();
    startPicture = JpegOf(ReadPicture(first, kStartPictureSize).Image, kStartPictureSize);
  }
  settings->Append();
  PutBlob(*settings, package::settings::kSettingData, WriteSettingsRecord(opt.Settings));
  PutBlob(*settings, package::settings::kThumbnail, startPicture);
  settings->Post();

  for (auto* t : {settings.get(), images.get(), musics.get(), thumbs.get()}) t->Close();
  db.Close();

  struct stat st;
  if (::fstat(tmp.Fd, &st) != 0) throw std::runtime_error(std::strerror(errno));
  uint8_t trailer[8];
  MakeTrailer(offset, trailer);
  WriteShowAt(tmp.Fd, trailer, sizeof trailer, st.st_size);
  report.PackageBytes = st.st_size - offset;
  if (::fsync(tmp.Fd) != 0)
    throw std::runtime_error(std::string("cannot flush the show: ") + std::strerror(errno));
  ::fchmod(tmp.Fd, 0755);
  ::close(tmp.Fd);
  tmp.Fd = -1;
  if (::rename(tmp.Path.c_str(), out.c_str()) != 0)
    throw std::runtime_error("cannot rename the show into place: " +
                             std::string(std::strerror(errno)));
  tmp.Committed = true;
  return report;
}

}  // namespace qv::pack
