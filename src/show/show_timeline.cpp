#include "show/show_timeline.h"

#include <algorithm>
#include <memory>
#include <random>

#include "app/virtual_clock.h"
#include "show/show_ports.h"
#include "show/slideshow_engine.h"

namespace qv {

namespace {

// Tracks shorter than this are left out of the music: a list of them would take a
// span per tenth of a second of the video.
constexpr int64_t kShortestTrackMs = 100;

// The view of the timeline: it draws nothing and writes down what it is told.
class TRecordingView : public TShowView {
 public:
  TRecordingView(const TVirtualClock& clock, std::vector<TTimelineSlide>& slides)
      : FClock(clock), FSlides(slides) {}
  void ShowImage(int32_t record) override {
    TTimelineSlide slide;
    slide.Record = record;
    slide.StartMs = FClock.NowMs();
    FSlides.push_back(slide);
  }
  void SetupView(TColor, bool, bool) override {}
  void Blank() override { FTransitionEnd = -1; }
  bool TransitionRunning() const override { return FClock.NowMs() < FTransitionEnd; }
  void PrepareTransition() override {}
  void RunTransition(int listNumber, int durationMs) override {
    const int ms = std::max(1, durationMs);
    if (!FSlides.empty()) {
      FSlides.back().Effect = listNumber;
      FSlides.back().TransitionMs = ms;
    }
    FTransitionEnd = FClock.NowMs() + ms;
  }
  void LockPainting() override {}
  void UnlockPainting() override {}
  void SetCursor(TShowCursor) override {}
  bool HasFocus() const override { return true; }
  void TakeFocus() override {}
  void FocusIfActive() override {}

 private:
  const TVirtualClock& FClock;
  std::vector<TTimelineSlide>& FSlides;
  int64_t FTransitionEnd = -1;
};

class TSilentPanel : public TShowPanel {
 public:
  void SetPanelVisible(bool) override {}
  void ShowPlayButton(bool) override {}
  void SetPosition(int, int) override {}
  void SetPauseNoticeVisible(bool) override {}
  bool MouseInPanel() const override { return false; }
};

// The window around the engine: the end of the show is when its message would appear.
class TRecordingHost : public TShowHost {
 public:
  explicit TRecordingHost(const TVirtualClock& clock) : FClock(clock) {}
  void ShowEndMessage() override { EndMs = FClock.NowMs(); }
  void CloseWindow() override { Closed = true; }
  void FlushKeyMessages() override {}
  void InhibitScreenSaver() override {}
  void UnInhibitScreenSaver() override {}
  int64_t EndMs = -1;
  bool Closed = false;

 private:
  const TVirtualClock& FClock;
};

// The catalogue reads the settings the timeline plays, and its earlier ones again after.
class TBorrowedSettings {
 public:
  TBorrowedSettings(TMediaCatalogue& catalogue, const TSSExeSettings* settings)
      : FCatalogue(catalogue), FBefore(catalogue.Settings()) {
    FCatalogue.UseSettings(settings);
  }
  ~TBorrowedSettings() { FCatalogue.UseSettings(FBefore); }
  TBorrowedSettings(const TBorrowedSettings&) = delete;
  TBorrowedSettings& operator=(const TBorrowedSettings&) = delete;

 private:
  TMediaCatalogue& FCatalogue;
  const TSSExeSettings* FBefore;
};

}  // namespace

TRandomSource SeededRandomSource(uint32_t seed) {
  // Each pick made from the source gets a generator of its own, seeded from the seed
  // and how many came before it: the picture order and the music order differ, and the
  // same seed gives the same orders again.
  auto made = std::make_shared<uint32_t>(0);
  return [seed, made] {
    std::seed_seq sequence{seed, (*made)++};
    auto engine = std::make_shared<std::mt19937>(sequence);
    return TRandomPick(
        [engine](int32_t k) { return std::uniform_int_distribution<int32_t>(0, k - 1)(*engine); });
  };
}

TMusicPlan PlanMusic(const std::vector<int32_t>& order,
                     const std::function<int64_t(int32_t record)>& durationMs, int64_t endMs,
                     int64_t crossFadeMs, int64_t fadeOutMs) {
  struct TTrack {
    int32_t Record;
    int64_t Ms;
  };
  std::vector<TTrack> tracks;
  if (durationMs)
    for (int32_t record : order)
      if (const int64_t ms = durationMs(record); ms >= kShortestTrackMs)
        tracks.push_back({record, ms});
  TMusicPlan plan;
  if (tracks.empty() || endMs <= 0) return plan;
  plan.EndMs = endMs;
  plan.FadeOutStartMs = std::max<int64_t>(0, endMs - std::max<int64_t>(0, fadeOutMs));
  int64_t start = 0;
  int64_t fadeIn = 0;
  for (size_t i = 0; start < endMs; ++i) {
    const TTrack& track = tracks[i % tracks.size()];
    const TTrack& next = tracks[(i + 1) % tracks.size()];
    const int64_t fade = std::clamp<int64_t>(crossFadeMs, 0, std::min(track.Ms, next.Ms) / 2);
    TMusicSpan span;
    span.Record = track.Record;
    span.StartMs = start;
    span.FadeInMs = fadeIn;
    if (start + track.Ms < endMs) {
      span.EndMs = start + track.Ms;
      span.FadeOutMs = fade;
    } else {
      span.EndMs = endMs;  // cut by the end: the final fade takes it out
    }
    plan.Tracks.push_back(span);
    start += track.Ms - fade;
    fadeIn = fade;
  }
  return plan;
}

TShowTimeline BuildTimeline(TMediaCatalogue& catalogue, const TSSExeSettings& settings,
                            const TTimelineOptions& options) {
  TShowTimeline timeline;
  TSSExeSettings played = settings;  // the engine may switch transitions off in it
  TBorrowedSettings borrowed(catalogue, &played);
  catalogue.SetRandomSource(SeededRandomSource(options.Seed));
  catalogue.SetWaveOutAvailable([] { return true; });
  catalogue.OpenImages(true);
  catalogue.OpenMusic();
  const int32_t count = catalogue.ImageCount();
  if (count <= 0) return timeline;

  TVirtualClock clock;
  TRecordingView view(clock, timeline.Slides);
  TSilentPanel panel;
  TRecordingHost host(clock);
  TSlideShowPorts ports;
  ports.View = &view;
  ports.Panel = &panel;
  ports.Host = &host;
  TSlideShowEngine engine(catalogue, played, clock.Factory(), ports,
                          SeededRandomSource(options.Seed ^ 0x9E3779B9u));
  engine.FormShow();
  engine.FormActivate();

  // One pass: until the show ends, or the picture after the last one (a show that
  // repeats) starts the next pass. A show stepped by hand is stepped by a viewer who
  // asks for the next picture ManualSeconds after each one appeared; the engine
  // carries a request out 100 ms later.
  const int64_t manualMs = std::max(1, options.ManualSeconds) * int64_t(1000);
  const int64_t perPicture = std::max<int64_t>(engine.DelayMs, manualMs) + 60000;
  const int64_t limit = (int64_t(count) + 2) * perPicture;
  while (!host.Closed && host.EndMs < 0 && int32_t(timeline.Slides.size()) <= count &&
         clock.NowMs() < limit) {
    if (engine.Timed() || timeline.Slides.empty()) {
      clock.Advance(50);
      continue;
    }
    const int64_t ask = timeline.Slides.back().StartMs + manualMs - 100;
    clock.AdvanceTo(std::max(ask, clock.NowMs()));
    const size_t before = timeline.Slides.size();
    engine.RequestStep(false);
    for (int i = 0; i < 20 && timeline.Slides.size() == before && host.EndMs < 0; ++i)
      clock.Advance(10);
  }
  engine.FormClose();

  if (int32_t(timeline.Slides.size()) > count) {
    timeline.EndMs = timeline.Slides[size_t(count)].StartMs;
    timeline.Slides.resize(size_t(count));
  } else {
    timeline.EndMs = host.EndMs >= 0 ? host.EndMs : clock.NowMs();
  }
  for (size_t i = 0; i < timeline.Slides.size(); ++i) {
    TTimelineSlide& slide = timeline.Slides[i];
    slide.EndMs = i + 1 < timeline.Slides.size() ? timeline.Slides[i + 1].StartMs : timeline.EndMs;
    if (played.SS_UseText && options.Caption && slide.Record >= 0)
      slide.Caption = options.Caption(slide.Record);
  }
  if (catalogue.HasMusic())
    timeline.Music = PlanMusic(catalogue.MusicOrder(), options.TrackDurationMs, timeline.EndMs,
                               options.CrossFadeMs, options.FadeOutMs);
  return timeline;
}

}  // namespace qv
