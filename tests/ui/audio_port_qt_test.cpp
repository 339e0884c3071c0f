// Real playback through Qt Multimedia and GStreamer: two short tracks of a show play
// one after the other through the music logic, the position advances, and a pause
// holds it. Needs a sound server (scripts/test starts one with a null sink); skipped
// when the machine has no audio output.
#include "ui/audio_port_qt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/kestrin_utils.h"
#include "music/background_music.h"
#include "support/show_fixture.h"
#include "ui/audio_devices.h"
#include "ui/music_qt.h"
#include "ui/window_timer_qt.h"

namespace qv {
namespace {

// A mono 16-bit PCM WAV file of a sine tone.
TBytes SineWav(int ms, double hz) {
  const uint32_t rate = 8000, samples = rate * uint32_t(ms) / 1000, data = samples * 2;
  TBytes w;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i]));
  };
  tag("RIFF");
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (uint32_t i = 0; i < samples; ++i)
    put(uint32_t(int16_t(8000 * std::sin(2 * M_PI * hz * i / rate))) & 0xFFFF, 2);
  return w;
}

// Runs the event loop until done() or the time is up; true when done.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TEST(AudioPortQt, PlaysTwoTracksInARowAndHoldsAPause) {
  if (!WaveOutAvailable()) {
    // Where the script has started its null sink, no output is a failure, not a skip.
    ASSERT_EQ(std::getenv("QV_TEST_AUDIO_SINK"), nullptr) << "the null sink is not reachable";
    GTEST_SKIP() << "no audio output (scripts/test starts a null sink)";
  }
  test::TTempDir dir;
  test::TShowSpec showSpec;
  showSpec.Musics = {{"one.wav", 0, SineWav(1500, 440)}, {"two.wav", 0, SineWav(4000, 660)}};
  TSSExeSettings settings;
  settings.SS_Music = 1;
  TMediaCatalogue cat;
  cat.UsePackage({dir.File("show.exe"), test::WriteShow(dir.File("show.exe"), showSpec)});
  cat.ExtractInto(AddBackslash(dir.Path()));
  cat.UseSettings(&settings);
  cat.SetWaveOutAvailable(WaveOutAvailable);
  cat.OpenMusic();
  ASSERT_EQ(cat.MusicCount(), 2);

  TAudioPortQt port;
  TBackgroundMusic music(cat, port, QtTimerFactory(), QtPostToGuiThread());
  // The slideshow's road: the first track is extracted by the catalogue's worker and
  // plays once the event loop has its result.
  music.StartFirstMusic();
  ASSERT_TRUE(WaitFor([&] { return music.Loaded(); }, 5000));
  ASSERT_TRUE(music.Playing());
  EXPECT_TRUE(WaitFor([&] { return port.PositionMs() > 300; }, 5000)) << "the position advances";
  EXPECT_TRUE(WaitFor([&] { return port.DurationMs() > 0; }, 2000));
  EXPECT_NEAR(double(port.DurationMs()), 1500, 150);

  // The first track's end starts the second.
  ASSERT_TRUE(WaitFor([&] { return cat.CurMusic() == 1; }, 5000));
  EXPECT_TRUE(music.Playing());
  ASSERT_TRUE(WaitFor([&] { return port.PositionMs() > 500; }, 5000));
  EXPECT_NEAR(double(port.DurationMs()), 4000, 150);

  music.PauseMusic();
  WaitFor([] { return false; }, 300);  // let the pause settle
  const int64_t held = port.PositionMs();
  WaitFor([] { return false; }, 800);
  EXPECT_NEAR(double(port.PositionMs()), double(held), 50) << "a pause holds the position";
  EXPECT_LT(held, 3500);
  music.ResumeMusic();
  EXPECT_TRUE(WaitFor([&] { return port.PositionMs() > held + 300; }, 3000));

  // The end of the last track wraps to the first.
  EXPECT_TRUE(WaitFor([&] { return cat.CurMusic() == 0; }, 6000));
  EXPECT_TRUE(music.Playing());
  music.StopMusic();
  EXPECT_FALSE(music.Active());
}

TEST(AudioPortQt, ASingleShortTrackLoops) {
  if (!WaveOutAvailable()) GTEST_SKIP() << "no audio output";
  test::TTempDir dir;
  test::TShowSpec showSpec;
  showSpec.Musics = {{"only.wav", 0, SineWav(2000, 440)}};
  TMediaCatalogue cat;
  cat.UsePackage({dir.File("show.exe"), test::WriteShow(dir.File("show.exe"), showSpec)});
  cat.ExtractInto(AddBackslash(dir.Path()));
  cat.SetWaveOutAvailable(WaveOutAvailable);
  cat.OpenMusic();
  TAudioPortQt port;
  TBackgroundMusic music(cat, port, QtTimerFactory(), QtPostToGuiThread());
  cat.FirstMusic();
  music.StartMusic();
  // Count the times the position falls well back after having advanced: once per loop.
  // The position is sampled, so only a clear fall counts, whatever the sampling rate.
  int loops = 0;
  int64_t highest = 0;
  EXPECT_TRUE(WaitFor(
      [&] {
        const int64_t p = port.PositionMs();
        if (p > highest) highest = p;
        if (highest >= 800 && p + 600 < highest) {
          ++loops;
          highest = p;
        }
        return loops >= 2;
      },
      20000));
  EXPECT_TRUE(music.Playing());
}

TEST(AudioPortQt, BundledFormatsPlayAndADamagedFileReportsAnError) {
  if (!WaveOutAvailable()) GTEST_SKIP() << "no audio output";
  test::TTempDir dir;
  const std::string garbage = dir.File("damaged.mp3");
  test::WriteFileBytes(garbage, TBytes(4000, 0x5A));
  struct Case {
    std::string file;
    bool plays;
  } cases[] = {{std::string(QV_TEST_DATA) + "/audio/jfk_vbr.mp3", true},
               {std::string(QV_TEST_DATA) + "/audio/silence_wma9_stereo.wma", true},
               {garbage, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TAudioPortQt port;
    bool failed = false;
    port.OnError = [&] { failed = true; };
    port.SetSource(c.file);
    port.Play();
    if (c.plays) {
      EXPECT_TRUE(WaitFor([&] { return port.PositionMs() > 500 || failed; }, 5000));
      EXPECT_FALSE(failed);
    } else {
      EXPECT_TRUE(WaitFor([&] { return failed; }, 5000));
    }
    port.Release();
    EXPECT_EQ(port.PositionMs(), 0);
  }
}

}  // namespace
}  // namespace qv
