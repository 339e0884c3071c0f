/*
 * Appends a package database to a copy of the player and fills it with pictures, music and
 * settings. BuildShow wraps Build, which writes the player and an empty database image into one
 * temporary file, then opens that database at its offset inside the file. Workers running Prepare
 * read, check and decode the items, while the calling thread alone touches the database and takes
 * the results in job order. The settings record, the trailer and the rename come last, because
 * each depends on everything before it. A bad item becomes an entry in the report's Skipped list;
 * a failure of the package itself ends the build.
 */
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
#include "app/stored_name.h"
#include "base/atomic_file.h"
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
#include "tools/item_reader.h"
#include "tools/pack_open.h"
#include "tools/picture_faces.h"
#include "tools/show_maker.h"

namespace qv::pack {

namespace fs = std::filesystem;

namespace {

const QSize kThumbSize(160, 120);  // fits the browser's 120 x 90 strip with room to spare
// The box for the start page picture. It is larger than the thumbnail's, so this picture needs a
// decode of its own.
const QSize kStartPictureSize(293, 180);

// The cast matters: tolower is undefined for negative values, which the bytes of a UTF-8 name can
// be where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Looks at the last path component only, so a dot in a folder name does not count: "a.b/Photo.NEF"
// gives "nef", "a.b/photo" gives "".
std::string Extension(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : Lower(name.substr(dot + 1));
}

// Shrinks to fit within the box, keeping the proportions; a picture that fits already keeps its
// size and is not enlarged.
TBytes JpegOf(const QImage& image, QSize fit) {
  QImage img = image;
  if (img.width() > fit.width() || img.height() > fit.height())
    img = img.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  if (img.hasAlphaChannel()) {
    // JPEG has no transparency: lay the picture on white.
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // Premultiplied colours are already scaled by alpha, so adding 255 - a blends with white and
    // cannot pass 255. Pure red at alpha 128 is stored as (128, 0, 0) and comes out as (255, 127,
    // 127).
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
  // Encoded in memory, since the bytes go into a blob field and not into a file.
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "JPG", 85)) throw std::runtime_error("cannot encode a JPEG thumbnail");
  return TBytes(out.begin(), out.end());
}

// One item, read and (for pictures) decoded off the writer's thread.
struct TPrepared {
  // Stays Other until the content has proved to be a picture; music is set from the job, without
  // looking at the content.
  TInputKind Kind = TInputKind::Other;
  std::optional<project::TProblem> Skip;  // why it is left out
  std::string StoredName;
  TBytes Bytes;
  std::string Sha256;  // of Bytes, lower-case hex
  std::string Motion;  // the picture's stored move (StoredMotionText)
  double FileDateTime = 0;
  double ExifDateTime = 0;
  // These three and Thumb stay at their defaults for music and for a quick look, which write no
  // thumbnail record.
  int Width = 0, Height = 0, ImageType = 0;
  TBytes Thumb;
  TBytes StartPicture;  // only when asked for
};

// What a worker starts from: a file to read, or the bytes of a show's record read
// already (the source shows are read on the builder's thread only).
struct TSource {
  // Names the item in the problems reported about it.
  std::string Label;
  project::TItem Item;
  std::string Path;  // the file; for a show's record the name its format is told by
  bool Music = false;
  TItemBytes Read;                        // the show's record, read already
  std::optional<TMotionRect> KnownFocus;  // a quick look's faces found already
  bool QuickLookFaces = false;            // a quick look looks for the others
};

// findFaces: the show moves, so a picture taking the default move gets the faces found
// in it as its focus.
TPrepared Prepare(TSource src, bool wantStartPicture, bool quickLook, bool findFaces) {
  // Runs on a worker thread and touches neither the database nor the source shows. Standard
  // exceptions end up in Skip, so one bad file costs one item and not the build.
  TPrepared p;
  p.Kind = src.Music ? TInputKind::Music : TInputKind::Other;
  try {
    p.StoredName = src.Item.StoredName;
    // The item's own move. For a picture without one, the text is replaced further down once faces
    // have been looked for.
    p.Motion = MotionText(src.Item.Motion);
    // Checked before any reading, as an item whose name cannot be stored is left out whatever it
    // holds.
    if (package::TNameFault fault = package::CheckStoredName(p.StoredName);
        fault != package::TNameFault::None) {
      p.Skip = project::MakeProblem(project::TProblemKind::BadName, src.Label);
      p.Skip->Name = p.StoredName;
      p.Skip->Fault = fault;
      return p;
    }
    if (!src.Item.FromShow()) {
      // Caught here to keep the reader's own kind of problem; the handler at the end reports other
      // failures as UnreadableItem.
      try {
        src.Read = TItemReader().Read(src.Item, src.Music);
      } catch (const project::EMakeError& e) {
        p.Skip = e.Problem;
        return p;
      }
    }
    p.Bytes = std::move(src.Read.Bytes);
    p.FileDateTime = src.Read.FileDateTime;
    // A hash the reader has already worked out is reused, which saves a second pass over a large
    // file.
    p.Sha256 = src.Read.Sha256.empty() ? Sha256Hex(p.Bytes) : src.Read.Sha256;
    if (p.Kind == TInputKind::Music) return p;
    // Goes by the content and not the extension: a text file named "a.jpg" is reported as
    // NotMedia.
    std::string format = DetectPictureFormat(p.Bytes.data(), p.Bytes.size());
    if (format.empty()) {
      p.Skip = project::MakeProblem(project::TProblemKind::NotMedia, src.Label);
      return p;
    }
    // Reads the metadata only, so a damaged picture passes here. A focus known already wins over a
    // new search, and without either the text from MotionText stays.
    if (quickLook) {
      TPictureFacts facts;
      TTiffHints hints;
      ReadPictureMetadata(p.Bytes.data(), p.Bytes.size(), format, facts, hints);
      p.Kind = TInputKind::Picture;
      p.ExifDateTime = facts.ExifDateTime;
      if (findFaces && !src.Item.Motion && (src.KnownFocus || src.QuickLookFaces))
        p.Motion = StoredMotionText(
            {std::nullopt, src.KnownFocus ? src.KnownFocus : FaceFocusOf(p.Bytes)});
      return p;
    }
    TPicture pic = ReadPicture(p.Bytes, kThumbSize);
    if (!pic.Facts.Decoded) {
      p.Skip = project::MakeProblem(project::TProblemKind::Undecodable, src.Label, format);
      return p;
    }
    // Set only after a successful decode; Build writes image and thumbnail records for whatever is
    // not music.
    p.Kind = TInputKind::Picture;
    p.Width = pic.Facts.Width;
    p.Height = pic.Facts.Height;
    p.ImageType = ImageTypeCode(format, src.Path);
    p.ExifDateTime = pic.Facts.ExifDateTime;
    p.Thumb = JpegOf(pic.Image, kThumbSize);
    // The faces are looked for in a decode of their own, larger than the thumbnail's:
    // the thumbnail stays the one a still show has, byte for byte.
    if (findFaces && !src.Item.Motion)
      p.Motion = StoredMotionText({std::nullopt, FaceFocusOf(p.Bytes)});
    if (wantStartPicture)
      p.StartPicture = JpegOf(ReadPicture(p.Bytes, kStartPictureSize).Image, kStartPictureSize);
  } catch (const std::exception& e) {
    p.Skip = project::MakeProblem(project::TProblemKind::UnreadableItem, src.Label, e.what());
  }
  return p;
}

// Encryption follows from Password being set, and Build must give the database object the same
// password to open this image. The motion field exists only for Gentle, so Build's write to that
// field tests the same condition.
TDatabaseSchema PackageSpec(const TBuildOptions& opt) {
  TDatabaseSchema schema;
  schema.Compressed = opt.Compress;
  if (opt.Password) {
    schema.Encrypted = true;
    schema.EncryptAlgo = opt.Cipher;
    schema.CipherMode = uint8_t(opt.Mode);
    schema.Password = *opt.Password;
  }
  schema.Tables = package::PackageTables(true, opt.Motion == TMotionMode::Gentle);
  return schema;
}

// For a table between Append and Post, as the blob belongs to the record being written.
void PutBlob(TTinyTable& t, const char* field, const TBytes& v) {
  t.CreateBlobStream(t.FieldByName(field), bmWrite)->Write(v.data(), v.size());
}

// Qt's plugin loader and Exiv2's XMP support set themselves up lazily and not safely
// from several threads at once: do it here, on one thread, before the workers start.
void WarmUpPictureCodecs() {
  Exiv2::XmpParser::initialize();
  (void)QImageReader::supportedImageFormats();
  (void)QImageWriter::supportedImageFormats();
  // A tiny picture is encoded and then decoded to a smaller size, which takes the JPEG writer and
  // the reader through the same calls the workers will make.
  QImage probe(2, 2, QImage::Format_RGB32);
  probe.fill(Qt::gray);
  (void)ReadPicture(JpegOf(probe, QSize(2, 2)), QSize(1, 1));
}

}  // namespace

// A picture also comes back as Other here, since only its content can tell, which Prepare looks at
// later.
TInputKind ClassifyByName(const std::string& path) {
  return project::IsMusicName(path) ? TInputKind::Music : TInputKind::Other;
}

// The position in kNames is the code stored in the package, so the order must not change: "jpeg"
// gives 3, "pgm" counts as "ppm" and gives 12, and "tiff" with the path "a.NEF" gives 21.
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

namespace {

// Every throw before Commit leaves only the temporary file, which goes when tmp is destroyed.
// Ignoring the signal holds for the whole process, not just for this build.
TBuildReport Build(const TBuildOptions& opt, const TBuildProgress& progress) {
  // A write past a file-size limit must fail as an error we clean up after, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);
  TBuildReport report;
  // Points into opt, which outlives the build, so the items are not copied here.
  struct TJob {
    const project::TItem* Item;
    bool Music;
  };
  std::vector<TJob> jobs;
  // Pictures come before music, and this order is also the order of the records.
  for (const auto& it : opt.Pictures) jobs.push_back({&it, false});
  for (const auto& it : opt.Music) jobs.push_back({&it, true});
  const int total = int(jobs.size());
  auto labelOf = [](const project::TItem& it) {
    return it.FromShow() ? it.Show + ": " + it.StoredName : it.Path;
  };

  if (jobs.empty()) throw project::EMakeError(project::MakeProblem(project::TProblemKind::NoItems));
  TBytes player = ReadWholeFile(opt.Player);
  report.PlayerBytes = int64_t(player.size());
  // The package's offset is held in an int32_t. Stopping at half its range, 1073741823 bytes,
  // keeps the cast below in range and leaves room for the package behind the player.
  if (player.size() > size_t(INT32_MAX) / 2) throw std::runtime_error("the player is too large");

  const std::string outName = opt.Out;
  TAtomicFile tmp(opt.Out);
  tmp.WriteAt(player.data(), player.size(), 0);
  const int32_t offset = int32_t(player.size());
  // An empty database with its tables already defined; it is written right behind the player and
  // then opened in place.
  TBytes image = BuildDatabaseImage(PackageSpec(opt));
  tmp.WriteAt(image.data(), image.size(), offset);

  TItemReader sources(opt.ShowPasswords);
  TTinyDatabase db;
  // The cursors find the database by this name. The process id and the object's address keep it
  // distinct when several builds run at once.
  db.SetDatabaseName("quorvex-build-" + std::to_string(::getpid()) + "-" +
                     std::to_string(intptr_t(&db)));
  db.SetFileName(tmp.TempPath());
  db.SetStartOffset(offset);
  if (opt.Password) db.SetPassword(*opt.Password);
  db.SetKeepConnection(true);
  // The package's writes fail with the database's own words; errno tells a full disk.
  auto guarded = [&](const auto& step) {
    try {
      // Cleared first, or an ENOSPC left over from an earlier call would turn an unrelated
      // database error into a full disk.
      errno = 0;
      step();
    } catch (const EBuildCancelled&) {
      throw;
    } catch (const EDatabaseError& e) {
      if (errno == ENOSPC || errno == EDQUOT)
        throw project::EMakeError(project::MakeProblem(project::TProblemKind::NoSpace, outName));
      throw;
    }
  };
  // Declared after db, so that on an exception the tables are destroyed before the database they
  // use.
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
  // Bounds the decoded items held in memory: 8 cores give 16, and an unknown core count (0) gives
  // 2. When an exception unwinds, destroying these futures waits for the workers still running.
  std::deque<std::future<TPrepared>> pending;
  size_t next = 0;
  bool needStart = !opt.Thumbnail;
  TBytes startPicture;
  // Tops up the window in job order. Records of source shows are read here, on the builder's
  // thread, so a failure there ends the build instead of skipping the item.
  auto launch = [&] {
    while (pending.size() < window && next < jobs.size()) {
      const TJob& job = jobs[next];
      TSource src;
      src.Label = labelOf(*job.Item);
      src.Item = *job.Item;
      src.Music = job.Music;
      src.Path = job.Item->FromShow() ? job.Item->StoredName : job.Item->Path;
      if (job.Item->FromShow()) src.Read = sources.Read(*job.Item, job.Music);
      if (auto known = opt.KnownFaces.find(job.Item->Key()); known != opt.KnownFaces.end())
        src.KnownFocus = known->second;
      src.QuickLookFaces = opt.QuickLookFaces;
      // Only the first job is asked for a start picture; if it is skipped, the end of the build
      // makes one from the first stored image.
      bool wantStart = needStart && next == 0 && !job.Music && !opt.QuickLook;
      pending.push_back(std::async(std::launch::async, Prepare, std::move(src), wantStart,
                                   opt.QuickLook, opt.Motion == TMotionMode::Gentle));
      ++next;
    }
  };
  // A start picture that was asked for by name must work: failing to read or decode it ends the
  // build.
  if (opt.Thumbnail) {
    project::TItem start;
    start.Path = *opt.Thumbnail;
    TPicture pic = ReadPicture(TItemReader().Read(start, false).Bytes, kStartPictureSize);
    if (!pic.Facts.Decoded)
      throw project::EMakeError(project::MakeProblem(project::TProblemKind::UnreadableItem,
                                                     *opt.Thumbnail,
                                                     "not a picture that can be decoded"));
    startPicture = JpegOf(pic.Image, kStartPictureSize);
  }
  // Must stay ahead of the first launch, which starts the threads.
  WarmUpPictureCodecs();
  launch();
  int done = 0;
  while (!pending.empty()) {
    // done counts skipped items too, so it is also the index of the job at the front of pending.
    if (progress && !progress(done, total, labelOf(*jobs[size_t(done)].Item)))
      throw EBuildCancelled();
    // Waits for the oldest job even when later ones have finished, which keeps the records in the
    // order of the items.
    TPrepared p = pending.front().get();
    pending.pop_front();
    // Refilled before the writing below, so the workers stay busy meanwhile.
    launch();
    ++done;
    if (p.Skip) {
      report.Skipped.push_back(std::move(*p.Skip));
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
      if (opt.Motion == TMotionMode::Gentle)
        images->FieldByName(package::images::kMotion).SetAsString(p.Motion);
      images->Post();
      ++report.Images;
      // A quick look leaves the thumbnail table empty.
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
  // The first skipped item's text serves as the reason, for example when the only picture could
  // not be decoded.
  if (report.Images == 0 && report.Tracks == 0)
    throw project::EMakeError(project::MakeProblem(
        project::TProblemKind::NothingStorable, {},
        report.Skipped.empty() ? std::string() : report.Skipped.front().Text()));
  // The last chance to cancel; from here on the build runs to its end or fails.
  if (progress && !progress(total, total, "")) throw EBuildCancelled();
  guarded([&] {
    // The first picture may have been skipped: make the start picture from the first kept one.
    if (startPicture.empty() && report.Images > 0 && !opt.QuickLook) {
      // Reads the bytes back from the package, as those of earlier items are no longer held in
      // memory.
      images->First();
      TBytes first =
          images->CreateBlobStream(images->FieldByName(package::images::kImageData), bmRead)
              ->Bytes();
      startPicture = JpegOf(ReadPicture(first, kStartPictureSize).Image, kStartPictureSize);
    }
    // The only settings record, written last because the start picture may be known only now. That
    // picture stays empty for a show of music alone.
    settings->Append();
    PutBlob(*settings, package::settings::kSettingData, WriteSettingsRecord(opt.Settings));
    PutBlob(*settings, package::settings::kThumbnail, startPicture);
    settings->Post();

    // Tables first, then the database: the file must have its final length before it is measured
    // for the trailer.
    for (auto* t : {settings.get(), images.get(), musics.get(), thumbs.get()}) t->Close();
    db.Close();
  });

  // The trailer goes at the very end and tells where the package starts. With a player of 5000000
  // bytes and a package of 2000000, it is written at 7000000 and PackageBytes is 2000000, without
  // the trailer's 8 bytes.
  struct stat st;
  if (::fstat(tmp.Fd(), &st) != 0) throw std::runtime_error(std::strerror(errno));
  uint8_t trailer[8];
  MakeTrailer(offset, trailer);
  tmp.WriteAt(trailer, sizeof trailer, st.st_size);
  report.PackageBytes = st.st_size - offset;
  ::fchmod(tmp.Fd(), 0755);
  // Comes after the mode change, so the show is already executable when it appears under its final
  // name.
  tmp.Commit();
  return report;
}

}  // namespace

// EBuildCancelled is an EMakeError and passes through unchanged, so callers can still tell a
// cancel from a failure.
TBuildReport BuildShow(const TBuildOptions& opt, const TBuildProgress& progress) {
  try {
    return Build(opt, progress);
  } catch (const project::EMakeError&) {
    throw;
  } catch (const std::exception& e) {
    throw project::EMakeError(ProblemOf(e));
  }
}

// Leaves the quick look fields at their defaults, as the project does not hold them; MakeShowFile
// sets them.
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
  // A password for a project that asks for no encryption is dropped here, because PackageSpec
  // encrypts whenever one is set.
  if (p.Package.Encrypted) opt.Password = password;
  opt.Cipher = p.Package.Cipher;
  opt.Mode = p.Package.Mode;
  opt.Motion = p.Package.Motion;
  opt.ShowPasswords = showPasswords;
  return opt;
}

}  // namespace qv::pack
