// quorvex-pack video SHOW --out FILE: the show made into a video file (MP4 or WebM),
// frame for frame as the player shows it, with its music. Progress goes to standard
// error when that is a terminal; Ctrl+C stops the export and leaves nothing behind.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/show_session.h"
#include "db/database.h"
#include "db/db_error.h"
#include "tools/item_reader.h"
#include "tools/pack_open.h"
#include "video/export/video_export.h"

namespace qv::pack {
namespace {

// A signal handler receives only the signal number, so the flag has to live at namespace scope;
// CmdVideo hands its address to the exporter as job.Cancel.
std::atomic<bool> gStop{false};

void OnStopSignal(int) {
  gStop.store(true);
}

// Ctrl+C and a polite kill stop the export; the previous handlers come back after it.
class TStopSignals {
 public:
  TStopSignals() {
    // The structure starts zeroed, so SA_RESTART is off and a slow system call interrupted by
    // Ctrl+C can return EINTR instead of resuming.
    struct sigaction sa = {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &FInt);
    sigaction(SIGTERM, &sa, &FTerm);
    // A file-size limit fails the write (EFBIG) instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
  }
  ~TStopSignals() {
    sigaction(SIGINT, &FInt, nullptr);
    sigaction(SIGTERM, &FTerm, nullptr);
  }

 private:
  // Filled through sigaction's third argument, so the destructor puts back just what was there
  // before, even an inherited SIG_IGN.
  struct sigaction FInt = {}, FTerm = {};
};

// Accepts the text only when from_chars consumes all of it: "30" gives 30, while "30fps" stops at
// the f and "+30" fails at the sign. A value too large for int is refused as well. A minus sign is
// accepted, so callers check the range themselves.
std::optional<int> Number(const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

std::string Clock(double seconds) {
  // Rounding happens once, before the split into units, so 59.6 becomes 60 and prints as 1:00, not
  // 0:60. From an hour up the hours appear too: 3725 prints as 1:02:05. Negative input counts as
  // zero.
  const int64_t s = int64_t(std::llround(std::max(0.0, seconds)));
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", (long long)(s / 3600),
                  (long long)(s / 60 % 60), (long long)(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", (long long)(s / 60), (long long)(s % 60));
  return buf;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "quorvex-pack video: %s\n", message.c_str());
  return 1;
}

}  // namespace

// Options are taken out of a copy of the arguments until only the show's path is left, and their
// values are checked before the show is opened. Returns 2 for wrong usage, 1 for a failure and 130
// for a cancelled export.
int CmdVideo(const TArgs& argsIn) {
  TArgs args = argsIn;
  TOpenOptions opt;
  if (!TakeOpenOptions(args, opt)) return 2;
  // TakeOpenOptions accepts these two for the tools that share it, but the session below gets only
  // a path and a password, so they are refused instead of being silently dropped.
  if (opt.Offset != 0 || opt.Package) return UsageError("video");
  const std::optional<std::string> out = TakeOption(args, "--out");
  const std::optional<std::string> size = TakeOption(args, "--size");
  const std::optional<std::string> fps = TakeOption(args, "--fps");
  const std::optional<std::string> format = TakeOption(args, "--format");
  const std::optional<std::string> quality = TakeOption(args, "--quality");
  const std::optional<std::string> seconds = TakeOption(args, "--seconds");
  const std::optional<std::string> seed = TakeOption(args, "--seed");
  // TakeOption removes just the first match, so an unknown or repeated option is still in args
  // here and makes the count wrong or leaves a "--" word in the show's place.
  if (!out || out->empty() || args.size() != 1 || args[0].rfind("--", 0) == 0)
    return UsageError("video");

  TVideoOptions o;
  // The format has to be settled before --quality is checked, because the upper limit comes from
  // MaxQuality(o.Format). An explicit --format overrides what the file name suggests.
  o.Format = FormatOfPath(*out);
  if (format) {
    const std::optional<TVideoFormat> f = ParseVideoFormat(*format);
    if (!f) return Fail("unknown format " + *format + " (mp4 or webm)");
    o.Format = *f;
  }
  if (size) {
    const std::optional<TVideoSize> s = ParseVideoSize(*size);
    if (!s) return Fail("unknown size " + *size + " (720p, 1080p, 2160p or WxH, 16 to 7680)");
    o.Width = s->Width;
    o.Height = s->Height;
  }
  if (fps) {
    const std::optional<int> n = Number(*fps);
    if (!n || !AcceptedFrameRate(*n))
      return Fail("unknown frame rate " + *fps + " (24, 25, 30, 50 or 60)");
    o.Fps = *n;
  }
  if (quality) {
    const std::optional<int> n = Number(*quality);
    if (!n || *n < 0 || *n > MaxQuality(o.Format))
      return Fail("quality " + *quality + " out of range (0 to " +
                  std::to_string(MaxQuality(o.Format)) + ", lower is better)");
    o.Quality = *n;
  }
  if (seconds) {
    const std::optional<int> n = Number(*seconds);
    if (!n || *n < 1 || *n > 3600)
      return Fail("--seconds " + *seconds + " out of range (1 to 3600)");
    o.ManualSeconds = *n;
  }
  // Parsed as uint32_t instead of through Number: 4294967295 is accepted here but would overflow
  // an int, and from_chars refuses a minus sign for an unsigned type.
  if (seed) {
    uint32_t v = 0;
    const char* end = seed->data() + seed->size();
    auto [p, ec] = std::from_chars(seed->data(), end, v);
    if (ec != std::errc() || p != end || seed->empty())
      return Fail("--seed " + *seed + " is not a number");
    o.Seed = v;
  }

  std::error_code ec;
  // This one spelling of the path serves as the session's file, the key in passwords and
  // item.Show. TItemReader looks passwords up by exact string, so a different spelling would miss
  // the entry.
  const std::string show = std::filesystem::absolute(args[0], ec).lexically_normal().string();
  if (ec || !std::filesystem::is_regular_file(show, ec)) return Fail(args[0] + ": no such file");
  const std::optional<std::string> password = opt.Password;
  TShowSession session;
  if (const std::string why = OpenShowSession(session, show, password); !why.empty())
    return Fail(args[0] + ": " + why);

  std::map<std::string, std::string> passwords;
  // Without a password the map stays empty, and the reader then opens the show with none set,
  // which is not the same as setting an empty one.
  if (password) passwords[show] = *password;
  TItemReader items(passwords);
  TVideoJob job;
  job.Options = o;
  job.OutPath = *out;
  // Opens the show a second time through the item reader, on the first track asked for. The item
  // carries no digest, so the bytes come back without a SHA-256 comparison.
  job.Tracks = [&](int32_t record) {
    project::TItem item;
    item.Show = show;
    item.Record = record;
    return items.Read(item, true).Bytes;
  };
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  int lastPercent = -1;
  job.Progress = [&](const TVideoProgress& p) {
    if (!terminal) return;
    const int percent = int(p.Frame * 100 / std::max<int64_t>(1, p.Frames));
    // Redraws when the percentage changes, on the last frame and on each 30th frame. With 9000
    // frames a percent lasts 90 frames, so the line is refreshed three times within it.
    if (percent == lastPercent && p.Frame != p.Frames && p.Frame % 30 != 0) return;
    lastPercent = percent;
    const double left = p.SecondsLeft();
    // The carriage return overwrites the previous line, and the trailing spaces cover what a
    // longer one left behind.
    std::fprintf(stderr, "\r%3d %%  frame %lld of %lld  %s left   ", percent, (long long)p.Frame,
                 (long long)p.Frames, left < 0 ? "-:--" : Clock(left).c_str());
    std::fflush(stderr);
  };
  // Cleared before the handlers go in; the other way round, a Ctrl+C arriving between the two
  // steps would be wiped out.
  gStop.store(false);
  job.Cancel = &gStop;
  // Installed only now, so signals during option checks and opening the show keep their earlier
  // effect. Being declared outside the try block, it also covers the catch blocks.
  TStopSignals signals;
  try {
    const TVideoPlan plan = ExportVideo(session.Catalogue(), *session.Settings(), job);
    if (terminal) std::fprintf(stderr, "\n");
    std::error_code sizeError;
    // The error_code form keeps a failed size query from throwing, which would report a finished
    // export as a failure; the size then prints as 0.0.
    const auto bytes = std::filesystem::file_size(*out, sizeError);
    std::printf("%s: %s, %d x %d, %d frames per second, %s, %lld frames%s, %.1f MB\n", out->c_str(),
                o.Format == TVideoFormat::Mp4 ? "MP4 (H.264, AAC)" : "WebM (VP9, Opus)", o.Width,
                o.Height, o.Fps, Clock(plan.DurationMs / 1000.0).c_str(), (long long)plan.Frames,
                plan.Audio ? " with music" : ", no music", sizeError ? 0.0 : double(bytes) / 1e6);
    return 0;
  } catch (const EVideoExport& e) {
    if (terminal) std::fprintf(stderr, "\n");
    // Status 130 is the shell convention of 128 plus SIGINT's number 2; a cancel through SIGTERM
    // returns it too. The switch has no default, so a Kind outside these cases falls through to
    // the plain 1 below.
    switch (e.Kind) {
      case TVideoFailure::Cancelled:
        std::fprintf(stderr, "quorvex-pack video: cancelled, nothing written\n");
        return 130;
      case TVideoFailure::NoPictures:
        return Fail(args[0] + ": the show holds no pictures, nothing written");
      case TVideoFailure::NoSpace:
        return Fail("not enough space on the disk for " + *out + ", nothing written");
      case TVideoFailure::Unwritable:
      case TVideoFailure::Failed:
        return Fail(std::string(e.what()) + ", nothing written");
    }
    return 1;
  } catch (const std::exception& e) {
    if (terminal) std::fprintf(stderr, "\n");
    return Fail(std::string(e.what()) + ", nothing written");
  }
}

}  // namespace qv::pack
