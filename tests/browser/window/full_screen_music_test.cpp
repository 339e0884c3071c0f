// The browser's music box over the music both windows play, with an audio port that
// only records what it is asked: the first tick asks for the first track, which plays
// once the worker has extracted it (the window's thread is not held up meanwhile),
// unticking pauses, ticking resumes the same track, closing the window releases the
// player; without audio output the box stays hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <fstream>
#include <iterator>

#include "app/kestrin_utils.h"
#include "app/window_timer.h"
#include "browser/window/full_screen.h"
#include "music/background_music.h"
#include "support/fake_timer.h"
#include "support/show_fixture.h"
#include "ui/music_qt.h"

namespace qv {
namespace {

class TRecordingAudio : public TAudioPort {
 public:
  explicit TRecordingAudio(std::vector<std::string>& log) : FLog(log) {}
  void SetSource(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    const QCursor* c = QApplication::overrideCursor();
    FLog.push_back("source " + std::string(std::istreambuf_iterator<char>(in), {}) +
                   (c && c->shape() == Qt::WaitCursor ? " (busy)" : ""));
  }
  void Play() override { FLog.push_back("play"); }
  void Pause() override { FLog.push_back("pause"); }
  void Stop() override { FLog.push_back("stop"); }
  void Release() override { FLog.push_back("release"); }
  int64_t PositionMs() const override { return 0; }
  int64_t DurationMs() const override { return 0; }
  void SetPositionMs(int64_t) override {}

 private:
  std::vector<std::string>& FLog;
};

class BrowserMusicTest : public ::testing::Test {
 protected:
  void Open(bool audio) {
    test::TShowSpec showSpec;
    auto file = [](std::string name, std::string data) {
      test::TStoredFile f;
      f.Name = std::move(name);
      f.Data = test::Bytes(data);
      return f;
    };
    showSpec.Images.push_back(file("a.png", "not a picture"));
    showSpec.Musics.push_back(file("D:\\Music\\first.MP3", "first track"));
    showSpec.Musics.push_back(file("second.wav", "second track"));
    cat.UsePackage({dir.File("show.exe"), test::WriteShow(dir.File("show.exe"), showSpec)});
    cat.ExtractInto(AddBackslash(dir.Path()));
    cat.UseSettings(&settings);
    cat.SetWaveOutAvailable([audio] { return audio; });
    cat.OpenImages(false);
    cat.OpenThumbs();
    cat.OpenMusic();
    music = std::make_unique<TBackgroundMusic>(cat, std::make_unique<TRecordingAudio>(log),
                                               clock.Factory(), QtPostToGuiThread());
    window = std::make_unique<TFullScreen>(cat, settings, nullptr, music.get());
  }
  void TearDown() override {
    window.reset();
    music.reset();
    cat.Close();
  }
  test::TTempDir dir;
  TSSExeSettings settings;
  TMediaCatalogue cat;
  test::TFakeClock clock;
  std::vector<std::string> log;
  std::unique_ptr<TBackgroundMusic> music;
  std::unique_ptr<TFullScreen> window;
};

TEST_F(BrowserMusicTest, TheBoxStartsPausesResumesAndClosingReleases) {
  Open(true);
  ASSERT_TRUE(window->ChkMusic->isVisibleTo(window.get()));
  EXPECT_FALSE(window->ChkMusic->isChecked());

  window->ChkMusic->click();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone again
  EXPECT_TRUE(music->Extracting());
  // The track plays once the event loop has taken the worker's result.
  QElapsedTimer waited;
  waited.start();
  while (log.empty() && waited.elapsed() < 10000) QApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"source first track", "play"}));
  EXPECT_EQ(cat.MusicTempFile(), AddBackslash(dir.Path()) + "QXSLMusic.MP3");
  EXPECT_TRUE(music->Playing());

  log.clear();
  window->ChkMusic->click();  // untick
  window->ChkMusic->click();  // tick: the same track goes on, nothing is extracted
  EXPECT_EQ(log, (std::vector<std::string>{"pause", "play"}));
  EXPECT_EQ(cat.CurMusic(), 0);

  log.clear();
  window->close();
  EXPECT_EQ(log, (std::vector<std::string>{"stop", "release"}));
  EXPECT_FALSE(music->Active());
}

TEST_F(BrowserMusicTest, WithoutAudioOutputTheBoxIsHidden) {
  Open(false);
  EXPECT_EQ(cat.MusicCount(), 0);
  EXPECT_FALSE(window->ChkMusic->isVisibleTo(window.get()));
  window->close();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace qv
