// Fakes of the slideshow's ports on a virtual clock, and a fixture that plays a small
// built show through the engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "show/slideshow_engine.h"
#include "support/fake_timer.h"
#include "support/show_fixture.h"

namespace qv::test {

// One picture put on the view: when, which ("img3"), and whether a transition ran.
struct TShown {
  // Milliseconds on the fake clock.
  int64_t At;
  std::string Picture;
  // Filled in by RunTransition after the picture has been recorded, so 0 means it was put up
  // without one.
  int Effect = 0;  // list number of the transition, 0 for none
  int DurationMs = 0;
};

// Keeps a record of what the engine asks for instead of drawing. It holds references to the clock
// and the catalogue, so both must outlive it.
class TFakeShowView : public TShowView {
 public:
  TFakeShowView(TFakeClock& clock, TMediaCatalogue& catalogue)
      : FClock(clock), FCatalogue(catalogue) {}
  // The shown picture is named by its stored bytes ("img3"), read as the picture
  // source's workers read them.
  void ShowImage(int32_t record) override {
    // A record that cannot be read blanks the view and adds nothing to Shown, so tests see it in
    // Blanks only.
    TStoredImage image;
    if (!TImageRecordReader(FCatalogue.Package()).Read(record, image)) {
      Blank();
      return;
    }
    Shown.push_back({FClock.NowMs(), std::string(image.Data.begin(), image.Data.end())});
  }
  void SetupView(TColor background, bool smooth, bool enlarge) override { Background = background; }
  void Blank() override {
    ++Blanks;
    // No clock time is below -1, so a blank also ends a running transition.
    TransitionEnd = -1;
  }
  // Time alone ends a transition: one of 500 ms begun at 1000 is running at 1499 and over at 1500.
  bool TransitionRunning() const override { return FClock.NowMs() < TransitionEnd; }
  void PrepareTransition() override { ++Prepared; }
  void RunTransition(int n, int durationMs) override {
    // The effect is credited to the latest picture shown, so ShowImage has to come before this
    // call for the new picture to get it.
    if (!Shown.empty()) {
      Shown.back().Effect = n;
      Shown.back().DurationMs = durationMs;
    }
    // At least one millisecond, so even a duration of 0 counts as running until the clock moves.
    TransitionEnd = FClock.NowMs() + std::max(1, durationMs);
  }
  void LockPainting() override { ++Locks; }
  // Locks nest; only the unlock that brings the count back to 0 counts as a repaint.
  void UnlockPainting() override {
    --Locks;
    if (Locks == 0) ++Repaints;
  }
  void SetCursor(TShowCursor c) override { Cursor = c; }
  bool HasFocus() const override { return Focused; }
  void TakeFocus() override { Focused = true; }
  void FocusIfActive() override { Focused = true; }

  std::vector<TShown> Shown;
  int64_t TransitionEnd = -1;
  int Blanks = 0, Prepared = 0, Locks = 0, Repaints = 0;
  TColor Background = -1;
  TShowCursor Cursor = TShowCursor::Default;
  bool Focused = false;

 private:
  TFakeClock& FClock;
  TMediaCatalogue& FCatalogue;
};

class TFakeShowPanel : public TShowPanel {
 public:
  void SetPanelVisible(bool v) override { Visible = v; }
  void ShowPlayButton(bool play) override { PlayButton = play; }
  void SetPosition(int position, int maximum) override {
    // Position 2 of 5 reads "2 / 5".
    Label = std::to_string(position) + " / " + std::to_string(maximum);
  }
  void SetPauseNoticeVisible(bool v) override { Notice = v; }
  // A hidden panel never holds the pointer, whatever PointerOnPanel says.
  bool MouseInPanel() const override { return Visible && PointerOnPanel; }

  bool Visible = true, PlayButton = false, Notice = false, PointerOnPanel = false;
  std::string Label;
};

// Log joins the calls in order, as in "start;pause;resume;", so a test can compare a whole
// sequence at once.
class TFakeShowMusic : public TMusicPort {
 public:
  void StartFirstMusic() override { Log += "start;", Playing = Loaded = true; }
  // Loaded stays set, so Active() remains true while paused; only StopMusic clears it.
  void PauseMusic() override { Log += "pause;", Playing = false; }
  void ResumeMusic() override { Log += "resume;", Playing = true; }
  void StopMusic() override { Log += "stop;", Playing = Loaded = false; }
  void ChkMusicClick(bool) override { Log += "box;"; }
  bool Active() const override { return Loaded; }
  std::string Log;
  bool Playing = false, Loaded = false;
};

class TFakeShowHost : public TShowHost {
 public:
  explicit TFakeShowHost(TFakeClock& clock) : FClock(clock) {}
  void ShowEndMessage() override { EndMessageAt = FClock.NowMs(); }
  void CloseWindow() override {
    ++Closes;
    // An empty std::function would throw when called, so a host without a handler just counts the
    // close.
    if (OnClose) OnClose();
  }
  void FlushKeyMessages() override { ++Flushes; }
  void InhibitScreenSaver() override { Inhibited = true; }
  void UnInhibitScreenSaver() override { Inhibited = false; }
  int64_t EndMessageAt = -1;
  int Closes = 0, Flushes = 0;
  bool Inhibited = false;
  std::function<void()> OnClose;

 private:
  TFakeClock& FClock;
};

class TFakePrefetch : public TShowPrefetch {
 public:
  // Keeps the latest request only; each call replaces the one before.
  void Want(const std::vector<int32_t>& records) override { Wanted = records; }
  std::vector<int32_t> Wanted;
};

// Every call of the source starts a new generator from the same seed, so each pick repeats the
// same sequence. The generator is shared because std::function copies its target, and copies must
// go on with one sequence. A pick returns 0 to k - 1, so k must be at least 1.
inline TRandomSource SeededRandom(uint32_t seed) {
  return [seed] {
    auto engine = std::make_shared<std::mt19937>(seed);
    return TRandomPick(
        [engine](int32_t k) { return std::uniform_int_distribution<int32_t>(0, k - 1)(*engine); });
  };
}

// A built show of n images "img0" ... played by an engine on the fakes. Set the
// settings, call Start(n), then drive the clock and the engine.
class ShowEngineTest : public ::testing::Test {
 protected:
  ShowEngineTest() {
    // Set in the constructor so that a test can change them before Start.
    Settings.SS_DelayTime = 1;
    Settings.SS_EffectList = "1";
  }
  void Start(int images, int tracks = 0) {
    TShowSpec showSpec;
    for (int i = 0; i < images; ++i)
      showSpec.Images.push_back(
          {"img" + std::to_string(i) + ".jpg", 40000, Bytes("img" + std::to_string(i))});
    for (int i = 0; i < tracks; ++i)
      showSpec.Musics.push_back({"t" + std::to_string(i) + ".mp3", 40000, Bytes("ID3")});
    const std::string path = Dir.File("show.exe");
    // The show is written to disk first, and the catalogue then opens it like a real one.
    Cat.UsePackage({path, WriteShow(path, showSpec)});
    Cat.ExtractInto(Dir.File("tmp") + "/");
    ::mkdir(Cat.TempFolder().c_str(), 0700);
    Cat.UseSettings(&Settings);
    // Always reports a sound device, so results do not depend on the machine running the tests.
    Cat.SetWaveOutAvailable([] { return true; });
    Cat.OpenImages(true);
    Cat.OpenMusic();
    TSlideShowPorts ports;
    ports.View = &View;
    ports.Panel = &Panel;
    ports.Host = &Host;
    ports.Music = &Music;
    ports.Prefetch = &Prefetch;
    Engine =
        std::make_unique<TSlideShowEngine>(Cat, Settings, Clock.Factory(), ports, SeededRandom(11));
    // Connected before FormShow, so that a close requested from then on reaches the engine.
    Host.OnClose = [this] { Engine->FormClose(); };
    Engine->FormShow();
    Engine->FormActivate();
  }
  // The pictures shown so far, as "img0 img1 ...".
  std::string Pictures() const {
    std::string s;
    for (const TShown& p : View.Shown) s += (s.empty() ? "" : " ") + p.Picture;
    return s;
  }
  std::vector<int64_t> Times() const {
    std::vector<int64_t> t;
    for (const TShown& p : View.Shown) t.push_back(p.At);
    return t;
  }
  // Needs at least one picture shown, as back() on an empty vector is undefined.
  const TShown& Last() const { return View.Shown.back(); }
  size_t Count() const { return View.Shown.size(); }

  TTempDir Dir;
  TSSExeSettings Settings;
  TMediaCatalogue Cat;
  TFakeClock Clock;
  TFakeShowView View{Clock, Cat};
  TFakeShowPanel Panel;
  TFakeShowHost Host{Clock};
  TFakeShowMusic Music;
  TFakePrefetch Prefetch;
  // Declared last and so destroyed first, while the catalogue, clock and fakes it was given still
  // exist.
  std::unique_ptr<TSlideShowEngine> Engine;
};

}  // namespace qv::test
