// quorvex-pack info: a readable summary of a show.
#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/kestrin_utils.h"
#include "app/package_schema.h"
#include "app/settings_json.h"
#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "base/text_codec.h"
#include "db/table.h"
#include "tools/pack_open.h"
#ifdef QV_HAVE_UI
#include "video/export/video_export.h"
#endif
#include "tools/show_runtime.h"

namespace qv::pack {

namespace {

// Decides which settings CmdInfo leaves out: false, 0, an empty string, an empty array and null
// all count as zero. An array is judged by its length alone, so [0, 0] is still printed, and so is
// an object, even an empty one.
bool IsZero(const nlohmann::ordered_json& v) {
  if (v.is_boolean()) return !v.get<bool>();
  if (v.is_number()) return v.get<double>() == 0;
  if (v.is_string()) return v.get<std::string>().empty();
  if (v.is_array()) return v.empty();
  return v.is_null();
}

// Keeps each setting on one row. The limit counts bytes: a text of 70 stays whole, while one of 71
// becomes its first 67 plus three dots, again 70.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  if (s.size() > 70) s = s.substr(0, 67) + "...";
  return s;
}

}  // namespace

// info --licences SHOW: the copyright files and the written offer of the source that
// travel inside a portable show's runtime.
int PrintLicences(const std::string& show) {
  // Tells the two failures apart: left empty when there is simply no runtime, filled when one is
  // there but cannot be used.
  std::string why;
  std::optional<runtime::THeader> h = FindRuntime(show, &why);
  if (!h) {
    // The joined text is a temporary that lives until the whole call ends, so the pointer from
    // c_str() stays valid while fprintf reads it.
    std::fprintf(stderr, "quorvex-pack info: %s\n",
                 why.empty() ? (show + " is a thin show: it carries no bundled components; "
                                       "Quorvex itself is under GPL-3.0-or-later")
                                   .c_str()
                             : why.c_str());
    return 1;
  }
  try {
    for (const auto& [path, text] : RuntimeLicences(show, *h)) {
      std::printf("==== %s ====\n%s", path.c_str(), text.c_str());
      // Ends a text that lacks its final newline, so that the next printf always yields one blank
      // line before the following heading.
      if (!text.empty() && text.back() != '\n') std::printf("\n");
      std::printf("\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvex-pack info: %s\n", e.what());
    return 1;
  }
  return 0;
}

#ifdef QV_HAVE_UI
// What the show makes as a video (quorvex-pack video): its length, one pass through the
// pictures as the player shows them, and the expected size at the usual choices.
void PrintVideoSummary(const TOpenOptions& opt) {
  TShowSession session;
  // A non-empty result is the error text. The summary is an extra, so it is dropped silently and
  // the exit status of info stays as it was.
  if (!OpenShowSession(session, opt.File, opt.Password).empty()) return;
  const TVideoOptions options;
  const TVideoPlan plan = PlanVideo(session.Catalogue(), *session.Settings(), options, nullptr);
  if (plan.Frames <= 0) return;
  const bool music = session.Catalogue().MusicCount() > 0;
  // Rounds to the nearest second: 125500 ms gives 126, printed as 2:06.
  const int64_t s = (plan.DurationMs + 500) / 1000;
  std::printf("as a video (quorvex-pack video SHOW --out FILE.mp4):\n");
  std::printf("  length:    %lld:%02lld, one pass through %zu pictures%s%s\n", (long long)(s / 60),
              (long long)(s % 60), plan.Timeline.Slides.size(),
              session.Settings()->SS_DelayTime == 0 ? ", 5 s each (--seconds)" : "",
              music ? ", with music" : "");
  // The rows differ only in frame size and format; the length comes from the one plan above. Each
  // tuple must have the same element types, or the braced list no longer compiles.
  for (const auto& [name, w, h, format] :
       {std::tuple{"720p MP4", 1280, 720, TVideoFormat::Mp4},
        std::tuple{"1080p MP4", 1920, 1080, TVideoFormat::Mp4},
        std::tuple{"2160p MP4", 3840, 2160, TVideoFormat::Mp4},
        std::tuple{"1080p WebM", 1920, 1080, TVideoFormat::WebM}}) {
    TVideoOptions o;
    o.Width = w;
    o.Height = h;
    o.Format = format;
    std::printf("  %-10s about %s\n", name,
                SizeToText(" ", EstimateVideoBytes(o, plan.DurationMs, music)).c_str());
  }
}
#endif

int CmdInfo(const TArgs& argsIn) {
  TArgs args = argsIn;
  // The second spelling is looked for only when the first is absent, so giving both leaves one in
  // args and ends in the usage message.
  if (TakeFlag(args, "--licences") || TakeFlag(args, "--licenses")) {
    if (args.size() != 1) {
      return UsageError("info");
    }
    return PrintLicences(args[0]);
  }
  TOpenOptions opt;
  if (!TakeOpenOptions(args, opt)) return 2;
  if (args.size() != 1) {
    return UsageError("info");
  }
  opt.File = args[0];
  // With no offset given, the show is found through its trailer; a given offset opens the database
  // at that position instead. The flag also decides at the end whether the video summary is
  // printed.
  opt.Package = opt.Offset == 0;
  try {
    // Declared before every table in this block and so destroyed after them; the tables reach the
    // open database through its name.
    std::unique_ptr<TTinyDatabase> db = OpenPackageDatabase(opt);
    TTinyDBFileIO& io = *db->FileIO();
    struct stat st;
    ::stat(opt.File.c_str(), &st);
    // Everything before this offset is the player, or the launcher and its runtime; the package
    // runs from here to the end of the file.
    const int64_t offset = db->StartOffset();
    std::printf("show:        %s\n", opt.File.c_str());
    std::string why;
    // Three outcomes: a header means a portable show, no header but a reason means a damaged
    // runtime, and neither means a thin show.
    if (std::optional<runtime::THeader> h = FindRuntime(opt.File, &why)) {
      std::printf("kind:        portable (runs without Quorvex installed)\n");
      std::printf("runtime:     version %s, %s (%s unpacked), content %s\n", h->Version.c_str(),
                  SizeToText(" ", int64_t(h->BlobSize)).c_str(),
                  SizeToText(" ", int64_t(h->UnpackedSize)).c_str(), h->Hash.substr(0, 16).c_str());
      std::printf("launcher:    %s\n", SizeToText(" ", int64_t(h->HeaderOffset)).c_str());
    } else if (!why.empty()) {
      std::printf("kind:        portable, with a damaged runtime: %s\n", why.c_str());
    } else {
      std::printf("kind:        thin (needs Quorvex installed)\n");
      std::printf("player:      %s (%lld bytes)\n", SizeToText(" ", offset).c_str(),
                  (long long)offset);
    }
    std::printf("package:     at offset %lld, %s\n", (long long)offset,
                SizeToText(" ", st.st_size - offset).c_str());
    // The header starts with 7 bytes of signature followed by 5 of version, hence the 12 bytes and
    // the id + 7 below. The precision in %.5s stops printf at the end of the array, as the version
    // need not be zero-terminated.
    uint8_t id[12] = {};
    io.ReadAt(0, id, sizeof id);
    std::printf("version:     %.5s\n", reinterpret_cast<const char*>(id + 7));
    std::printf("compression: %s\n", io.Compressed() ? io.CompressionName().c_str() : "none");
    if (io.Encrypted())
      std::printf("encryption:  %s, mode %d\n", io.EncryptionName().c_str(), io.CipherMode());
    else
      std::printf("encryption:  none\n");
    {
      // Our builder records a digest of every stored file; other builders do not.
      bool digests = true;
      // One table without the field, or one that cannot be opened, is enough to report that there
      // are no digests.
      for (const char* table : {package::images::kTable, package::musics::kTable}) {
        TTinyTable t;
        t.SetDatabaseName(db->DatabaseName());
        t.SetTableName(table);
        try {
          t.Open();
          if (!t.FindField(package::images::kSha256)) digests = false;
        } catch (const std::exception&) {
          digests = false;
        }
      }
      std::printf("digests:     %s\n", digests
                                           ? "SHA-256 of every stored file"
                                           : "none (the stored files' contents cannot be checked)");
    }
    {
      // A show whose slides pan and zoom has the "motion" field; a still show has not and
      // gets no line.
      TTinyTable t;
      t.SetDatabaseName(db->DatabaseName());
      t.SetTableName(package::images::kTable);
      t.SetPhysicalOrder(true);
      try {
        t.Open();
        if (TField* motion = t.FindField(package::images::kMotion)) {
          int own = 0, faces = 0;
          for (t.First(); !t.Eof(); t.Next()) {
            // The two counts are independent of each other.
            const TStoredMotion m = ParseStoredMotion(motion->AsString());
            if (m.Own) ++own;
            if (m.Focus) ++faces;
          }
          // The pictures whose default move keeps the faces found in them in sight are
          // counted only when there are any.
          const std::string focus =
              faces ? ", " + std::to_string(faces) + " with faces in focus" : std::string();
          // With own = 1 and faces = 3 this prints "gentle (1 picture with a move of its own, 3
          // with faces in focus)".
          std::printf("motion:      gentle (%d picture%s with a move of %s own%s)\n", own,
                      own == 1 ? "" : "s", own == 1 ? "its" : "their", focus.c_str());
        }
      } catch (const std::exception& e) {
        std::printf("motion:      cannot be read: %s\n", e.what());
      }
    }
    std::printf("tables:\n");
    for (const std::string& name : db->TableNames()) {
      TTinyTable t;
      t.SetDatabaseName(db->DatabaseName());
      t.SetTableName(name);
      // Caught per table, so one that cannot be opened gets its own line and the rest are still
      // listed.
      try {
        t.Open();
        std::printf("  %-10s %d records\n", name.c_str(), t.RecordCount());
      } catch (const std::exception& e) {
        std::printf("  %-10s cannot be opened: %s\n", name.c_str(), e.what());
      }
    }
    // Opens a table for the sections below, which are left out when it returns false.
    auto open = [&](TTinyTable& t, const char* table) {
      t.SetDatabaseName(db->DatabaseName());
      t.SetTableName(table);
      t.SetPhysicalOrder(true);
      try {
        t.Open();
        return true;
      } catch (const std::exception&) {
        return false;
      }
    };
    TTinyTable settings;
    // The order matters: the records are counted only once the table is open.
    if (open(settings, package::settings::kTable) && settings.RecordCount() > 0) {
      std::printf("settings (those not zero):\n");
      // Settings that cannot be decoded are reported in place, and the images and tracks still
      // follow.
      try {
        TBytes data =
            settings
                .CreateBlobStream(settings.FieldByName(package::settings::kSettingData), bmRead)
                ->Bytes();
        const nlohmann::ordered_json values = SettingsToJson(ReadSettingsRecord(data));
        for (const auto& item : values.items())
          if (!IsZero(item.value()))
            std::printf("  %-22s %s\n", item.key().c_str(), OneLine(item.value().dump()).c_str());
      } catch (const std::exception& e) {
        std::printf("  cannot be read: %s\n", e.what());
      }
    }
    TTinyTable thumbs;
    // The list is made from the fields of the thumbnail table, so no stored image has to be read
    // for it.
    if (open(thumbs, package::thumbs::kTable)) {
      std::printf("images:\n");
      for (thumbs.First(); !thumbs.Eof(); thumbs.Next())
        std::printf("  %5d x %-5d %10s  %s\n",
                    thumbs.FieldByName(package::thumbs::kWidth).AsInteger(),
                    thumbs.FieldByName(package::thumbs::kHeight).AsInteger(),
                    SizeToText(" ", thumbs.FieldByName(package::thumbs::kSize).AsInteger()).c_str(),
                    thumbs.FieldByName(package::thumbs::kFileName).AsString().c_str());
    }
    TTinyTable musics;
    if (open(musics, package::musics::kTable)) {
      std::printf("tracks:\n");
      for (musics.First(); !musics.Eof(); musics.Next()) {
        // The track's size is asked of its blob stream. A stream that cannot be created ends the
        // command through the outer catch.
        int64_t size =
            musics.CreateBlobStream(musics.FieldByName(package::musics::kMusicData), bmRead)
                ->Size();
        std::printf("  %10s  %s\n", SizeToText(" ", size).c_str(),
                    musics.FieldByName(package::musics::kFileName).AsString().c_str());
      }
    }
  } catch (const std::exception& e) {
    // Lines already printed stand, but the run returns 1 and skips the video summary.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
#ifdef QV_HAVE_UI
  // The database above is closed by now. The summary opens the show afresh from file name and
  // password alone, with no offset, so it is made only for a show found through its trailer.
  if (opt.Package) PrintVideoSummary(opt);
#endif
  return 0;
}

}  // namespace qv::pack
