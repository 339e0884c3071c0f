#include "video/export/video_export.h"

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/atomic_file.h"
#include "compose/slide_compositor.h"
#include "picture/picture_source.h"
#include "show/motion_curve.h"
#include "video/frame_clock.h"
#include "video/music_mix.h"
#include "video/track_decoder.h"
#include "video/video_writer.h"

namespace qv {
namespace {

constexpr int kRate = TVideoWriter::kSampleRate;
// Frames rendered ahead of the encoder: enough to keep both threads busy, few enough
// that a 2160p video holds about 40 MB of them at most.
constexpr size_t kQueuedFrames = 3;
// Frames are converted into a ring of buffers one longer than the queue and the frame
// being encoded, so that a buffer comes round again only once the encoder let go of it
// and is converted into without a new allocation: a long video allocates no frames
// after its first few.
constexpr size_t kFrameBuffers = kQueuedFrames + 2;

// The frames between the rendering thread and the encoder, converted for it already:
// the rendering thread draws and converts while the encoder's threads encode.
class TFrameQueue {
 public:
  struct TItem {
    TVideoFrame Frame;
  };
  // Blocks while the queue is full; false once the queue is stopped.
  bool Push(TItem item) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FStopped || FItems.size() < kQueuedFrames; });
    if (FStopped) return false;
    FItems.push_back(std::move(item));
    FChanged.notify_all();
    return true;
  }
  // Blocks until a frame comes; false when the renderer has finished (or failed) and
  // every frame is taken, or the queue is stopped.
  bool Pop(TItem& item) {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FStopped || FDone || !FItems.empty(); });
    if (FStopped || FItems.empty()) return false;
    item = std::move(FItems.front());
    FItems.pop_front();
    FChanged.notify_all();
    return true;
  }
  // The renderer has no more frames (error: why, or null).
  void Finish(std::exception_ptr error) {
    std::lock_guard lock(FMutex);
    FDone = true;
    FError = std::move(error);
    FChanged.notify_all();
  }
  // The encoder gives up: the renderer's next Push returns false.
  void Stop() {
    std::lock_guard lock(FMutex);
    FStopped = true;
    FItems.clear();
    FChanged.notify_all();
  }
  std::exception_ptr Error() {
    std::lock_guard lock(FMutex);
    return FError;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TItem> FItems;
  bool FDone = false;
  bool FStopped = false;
  std::exception_ptr FError;
};

struct TRenderInput {
  const TShowTimeline* Timeline = nullptr;
  const TSSExeSettings* Settings = nullptr;
  int OSClass = 0;
  TPackageRef Package;
  TVideoOptions Options;
  int64_t Frames = 0;
  TMotionMode Motion = TMotionMode::Off;
};

// The seed of the random elements of the transition into slide i (dissolves, random
// blocks), the same for every frame of that transition and in every run.
uint32_t TransitionSeed(uint32_t seed, size_t slide) {
  uint64_t x = (uint64_t(seed) << 32) ^ (slide + 1) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return uint32_t(x);
}

// One slide as the renderer holds it: still, its picture drawn once; moving, its
// canvas ready to be drawn at any moment of its move.
struct TSlideFrames {
  int Index = -2;  // of the timeline; -1 the blank screen
  QImage Still;
  TPictureCanvas Canvas;
  std::optional<TSlideMotion> Motion;
  double StartMs = 0, LengthMs = 0;

  // The slide at time ms of the video: still, its one picture; moving, the moment of its
  // move drawn into out.
  const QImage& At(double ms, QImage& out) {
    if (!Motion) return Still;
    TFrameCompositor::Draw(Canvas, MotionAt(*Motion, ms - StartMs, LengthMs), out);
    return out;
  }
};

// Renders and converts every frame into the queue, on the rendering thread. The picture source is
// made here, so that it lives and dies on the thread that uses it.
void RenderFrames(const TRenderInput& in, TFrameQueue& queue) {
  const TShowTimeline& t = *in.Timeline;
  const QSize size(in.Options.Width, in.Options.Height);
  const bool moving = in.Motion == TMotionMode::Gentle;
  TPictureSource::TOptions so;
  so.Package = in.Package;
  // Decoded no larger than the video needs (for the deepest zoom, when slides move).
  so.FitWithin = moving ? size * kMaxMotionZoom : size;
  so.Workers = 1;
  so.BudgetBytes = 32LL << 20;
  so.WholeBudgetBytes = 0;
  TPictureSource source(so);
  TFrameCompositor compositor(*in.Settings, in.OSClass, size);

  auto prepare = [&](int index) {
    TSlideFrames f;
    f.Index = index;
    if (index < 0) {
      f.Still = compositor.Blank();
      return f;
    }
    const TTimelineSlide& slide = t.Slides[size_t(index)];
    const TDocumentPtr doc = source.Get(slide.Record, TPictureLevel::Fitted);
    if (!moving || !doc->Facts.Decoded) {
      f.Still = compositor.Slide(doc.get());
      return f;
    }
    // It moves the whole time it is on the screen: from the start of the transition into
    // it to the end of the one out of it, as the player's slide does.
    f.Canvas = compositor.Prepare(doc.get(), true);
    f.StartMs = double(slide.StartMs);
    f.LengthMs = double(slide.EndMs - slide.StartMs + slide.TransitionMs);
    f.Motion = SlideMotionOf(doc->Stored.Motion, doc->Facts.Width, doc->Facts.Height, size,
                             f.LengthMs, slide.Record);
    return f;
  };
  TSlideFrames shown, from;
  qint64 lastKey = 0;
  std::vector<TVideoFrame> converted(kFrameBuffers);
  size_t nextConverted = 0;
  const TVideoFrame* last = nullptr;
  // Transition frames and moving slides are drawn over the same images again and again.
  QImage drawn, movingFrom, movingTo;
  for (int64_t n = 0; n < in.Frames; ++n) {
    const TFrameState st = FrameStateAt(t, n, in.Options.Fps);
    const double ms = double(n) * 1000.0 / in.Options.Fps;
    if (st.Slide != shown.Index) {
      if (st.From == shown.Index)
        from = std::move(shown);
      else if (st.From != from.Index)
        from = prepare(st.From);
      shown = prepare(st.Slide);
      // The next pictures are decoded while this one stands.
      std::vector<TPictureWish> next;
      for (size_t k = size_t(shown.Index) + 1; k < t.Slides.size() && next.size() < 2; ++k)
        next.push_back({t.Slides[k].Record, TPictureLevel::Fitted});
      source.Preload(next);
    }
    const TTimelineSlide& slide = t.Slides[size_t(shown.Index)];
    const QImage* image = nullptr;
    if (st.Progress >= 1 || slide.Effect <= 0) {
      image = &shown.At(ms, drawn);
    } else {
      // Both slides keep moving under the effect.
      TFrameCompositor::Transition(slide.Effect, from.At(ms, movingFrom), shown.At(ms, movingTo),
                                   st.Progress,
                                   TransitionSeed(in.Options.Seed, size_t(shown.Index)), drawn);
      image = &drawn;
    }
    // A slide standing still is converted once and its frame sent again.
    if (!last || image->cacheKey() != lastKey) {
      TVideoFrame& frame = converted[nextConverted++ % kFrameBuffers];
      frame.Convert(image->constBits(), image->bytesPerLine(), size.width(), size.height());
      last = &frame;
      lastKey = image->cacheKey();
    }
    if (!queue.Push({*last})) return;
  }
}

// The music's tracks, decoded as the mixer reads them: a track read again from an
// earlier place starts over, and only the tracks in use stay open.
class TTrackPlayer {
 public:
  explicit TTrackPlayer(TTrackBytes bytes) : FBytes(std::move(bytes)) {}

  size_t Read(int32_t record, int64_t fromFrame, float* out, size_t frames) {
    TOpen* open = Open(record);
    if (!open) return 0;
    TTrackDecoder& d = *open->Decoder;
    if (fromFrame < d.Position()) d.Rewind();
    while (d.Position() < fromFrame) {  // a place ahead: skipped by reading
      float scratch[2048];
      const size_t want = size_t(std::min<int64_t>(fromFrame - d.Position(), 1024));
      if (d.Read(scratch, want) == 0) return 0;
    }
    return d.Read(out, frames);
  }

 private:
  struct TOpen {
    int32_t Record = -1;
    std::unique_ptr<TTrackDecoder> Decoder;
  };
  TOpen* Open(int32_t record) {
    for (auto it = FOpen.begin(); it != FOpen.end(); ++it)
      if (it->Record == record) {
        std::rotate(FOpen.begin(), it, it + 1);  // most recently used first
        return &FOpen.front();
      }
    TOpen open{record, nullptr};
    try {
      open.Decoder = std::make_unique<TTrackDecoder>(FBytes(record), kRate);
    } catch (const std::exception&) {
      return nullptr;  // a track that cannot be read is silent
    }
    FOpen.insert(FOpen.begin(), std::move(open));
    if (FOpen.size() > 3) FOpen.pop_back();  // two overlap at a cross-fade
    return &FOpen.front();
  }
  TTrackBytes FBytes;
  std::vector<TOpen> FOpen;
};

TVideoFailure KindOfErrno(int err) {
  return err == ENOSPC || err == EDQUOT ? TVideoFailure::NoSpace : TVideoFailure::Unwritable;
}

}  // namespace

double TVideoProgress::SecondsLeft() const {
  if (Frame <= 0 || Seconds <= 0) return -1;
  return Seconds / double(Frame) * double(Frames - Frame);
}

TVideoPlan PlanVideo(TMediaCatalogue& catalogue, const TSSExeSettings& settings,
                     const TVideoOptions& options, const TTrackBytes& tracks) {
  TTimelineOptions to;
  to.ManualSeconds = options.ManualSeconds;
  to.Seed = options.Seed;
  std::map<int32_t, int64_t> lengths;
  if (tracks)
    to.TrackDurationMs = [&](int32_t record) -> int64_t {
      auto it = lengths.find(record);
      if (it != lengths.end()) return it->second;
      int64_t ms = 0;
      try {
        ms = MeasureTrackFrames(tracks(record), kRate) * 1000 / kRate;
      } catch (const std::exception&) {
        ms = 0;  // left out of the plan
      }
      return lengths[record] = ms;
    };
  TVideoPlan plan;
  plan.Timeline = BuildTimeline(catalogue, settings, to);
  plan.Frames = FrameCount(plan.Timeline.EndMs, options.Fps);
  plan.DurationMs = plan.Frames * 1000 / options.Fps;
  plan.Audio = !plan.Timeline.Music.Tracks.empty();
  return plan;
}

TVideoPlan ExportVideo(TMediaCatalogue& catalogue, const TSSExeSettings& settings,
                       const TVideoJob& job) {
  const TVideoOptions& o = job.Options;
  TVideoPlan plan = PlanVideo(catalogue, settings, o, job.Tracks);
  if (plan.Timeline.Slides.empty() || plan.Frames <= 0)
    throw EVideoExport(TVideoFailure::NoPictures, "the show holds no pictures");
  auto cancelled = [&] { return job.Cancel && job.Cancel->load(); };

  std::unique_ptr<TAtomicFile> file;
  try {
    file = std::make_unique<TAtomicFile>(job.OutPath, 0666);
  } catch (const EFileWriteError& e) {
    throw EVideoExport(KindOfErrno(e.Errno), e.what());
  }
  std::unique_ptr<TVideoWriter> writer;
  try {
    writer = std::make_unique<TVideoWriter>(file->TempPath(), o, plan.Audio);
  } catch (const EVideoWrite& e) {
    throw EVideoExport(e.NoSpace() ? TVideoFailure::NoSpace : TVideoFailure::Failed, e.what());
  }

  TRenderInput in;
  in.Timeline = &plan.Timeline;
  in.Settings = &settings;
  in.OSClass = catalogue.OSClass();
  in.Package = catalogue.Package();
  in.Options = o;
  in.Frames = plan.Frames;
  in.Motion = catalogue.MotionMode();
  TFrameQueue queue;
  std::thread renderer([&] {
    std::exception_ptr error;
    try {
      RenderFrames(in, queue);
    } catch (...) {
      error = std::current_exception();
    }
    queue.Finish(error);
  });
  struct TJoin {
    TFrameQueue& Queue;
    std::thread& Thread;
    ~TJoin() {
      Queue.Stop();
      if (Thread.joinable()) Thread.join();
    }
  } join{queue, renderer};

  TTrackPlayer player(job.Tracks);
  std::unique_ptr<TMusicMixer> mixer;
  if (plan.Audio)
    mixer = std::make_unique<TMusicMixer>(
        plan.Timeline.Music, kRate, [&](int32_t record, int64_t from, float* out, size_t frames) {
          return player.Read(record, from, out, frames);
        });
  std::vector<float> samples;
  int64_t mixed = 0;  // samples handed to the writer, waiting ones included
  const auto start = std::chrono::steady_clock::now();
  TVideoProgress progress;
  progress.Frames = plan.Frames;
  try {
    for (int64_t n = 0; n < plan.Frames; ++n) {
      if (cancelled()) throw EVideoExport(TVideoFailure::Cancelled, "cancelled");
      TFrameQueue::TItem item;
      if (!queue.Pop(item)) {
        if (std::exception_ptr e = queue.Error()) std::rethrow_exception(e);
        throw EVideoExport(TVideoFailure::Failed, "the frames stopped coming");
      }
      writer->WriteFrame(item.Frame);
      if (mixer) {
        // The sound as far as the end of this frame, counted in samples.
        const int64_t until = (n + 1) * kRate / o.Fps;
        const size_t want = size_t(until - mixed);
        samples.assign(want * TMusicMixer::kChannels, 0.0f);
        mixer->Mix(samples.data(), want);  // silence past the plan's end
        writer->WriteAudio(samples.data(), want);
        mixed = until;
      }
      progress.Frame = n + 1;
      progress.Seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (job.Progress) job.Progress(progress);
    }
    writer->Finish();
    writer.reset();
    if (cancelled()) throw EVideoExport(TVideoFailure::Cancelled, "cancelled");
    file->Commit();
  } catch (const EVideoWrite& e) {
    throw EVideoExport(e.NoSpace() ? TVideoFailure::NoSpace : TVideoFailure::Failed, e.what());
  } catch (const EFileWriteError& e) {
    throw EVideoExport(e.NoSpace() ? TVideoFailure::NoSpace : TVideoFailure::Failed, e.what());
  }
  return plan;
}

}  // namespace qv
