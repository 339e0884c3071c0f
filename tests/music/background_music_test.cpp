// The background music's sequencing against a fake player on a virtual clock, over a
// real catalogue whose worker extracts the tracks: loops, wrapping, shuffled orders,
// short and failing tracks, pause (also while a track is on its way), the browser's
// box and closing (also while a track is on its way). No Qt: the ThreadSanitizer build
// runs these too.
#include "music/background_music.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "app/kestrin_utils.h"
#include "app/package_schema.h"
#include "db/table.h"
#include "support/fake_timer.h"
#include "support/owner_queue.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

using test::Bytes;

// Plays "files" whose content is "<duration ms>" (e.g. "5000"), "BAD" (the error comes
// later from the event loop) or "BADNOW" (the error comes from inside Play). Position
// runs with the virtual clock while playing; the end of a file is signalled at the
// first 10 ms tick after it.
class TFakeAudio : public TAudioPort {
 public:
  explicit TFakeAudio(test::TFakeClock& clock) : FClock(clock), FTick(clock.NewTimer()) {
    FTick->SetInterval(10);
    FTick->OnTimer = [this] { Tick(); };
  }
  void SetSource(const std::string& path) override {
    Log.push_back("source");
    std::ifstream in(path);
    FContent = std::string(std::istreambuf_iterator<char>(in), {});
    Sources.push_back(FContent);
    FDuration = std::atoll(FContent.c_str());
    FBase = 0;
    FPlaying = false;
    FLoaded = true;
    FErrorDue = false;
  }
  void Play() override {
    Log.push_back("play");
    if (!FLoaded) return;
    if (FContent == "BADNOW" && OnError) OnError();
    if (FContent == "BAD") FErrorDue = true;
    if (FContent.rfind("BAD", 0) == 0) return;
    if (!FPlaying) FStart = FClock.NowMs();
    FPlaying = true;
  }
  void Pause() override {
    Log.push_back("pause");
    FBase = PositionMs();
    FPlaying = false;
  }
  void Stop() override {
    Log.push_back("stop");
    FBase = 0;
    FPlaying = false;
    if (ThrowOnStop) throw std::runtime_error("stop failed");
  }
  void Release() override {
    Log.push_back("release");
    FLoaded = false;
    FPlaying = false;
    FErrorDue = false;
  }
  int64_t PositionMs() const override {
    return FPlaying ? std::min(FDuration, FBase + FClock.NowMs() - FStart) : FBase;
  }
  int64_t DurationMs() const override { return FLoaded ? FDuration : 0; }
  void SetPositionMs(int64_t ms) override {
    Log.push_back("seek " + std::to_string(ms));
    FBase = ms;
    FStart = FClock.NowMs();
  }

  bool Playing() const { return FPlaying; }
  int Count(const std::string& call) const { return int(std::count(Log.begin(), Log.end(), call)); }

  std::vector<std::string> Log;
  std::vector<std::string> Sources;  // the content of every file loaded, in order
  bool ThrowOnStop = false;

 private:
  void Tick() {
    if (FErrorDue) {
      FErrorDue = false;
      if (OnError) OnError();
      return;
    }
    if (FPlaying && PositionMs() >= FDuration) {
      FBase = FDuration;
      FPlaying = false;
      if (OnEndOfMedia) OnEndOfMedia();
    }
  }
  test::TFakeClock& FClock;
  std::unique_ptr<TWindowTimer> FTick;
  std::string FContent;
  int64_t FDuration = 0, FBase = 0, FStart = 0;
  bool FPlaying = false, FLoaded = false, FErrorDue = false;
};

TRandomSource SeededSource(uint32_t seed) {
  return [seed] {
    auto engine = std::make_shared<std::mt19937>(seed);
    return TRandomPick(
        [engine](int32_t k) { return std::uniform_int_distribution<int32_t>(0, k - 1)(*engine); });
  };
}

class MusicTest : public ::testing::Test {
 protected:
  // A show whose tracks hold the given contents; the music opened as a window finds it.
  void Open(const std::vector<std::string>& tracks, int ssMusic = 1, bool audio = true) {
    test::TShowSpec showSpec;
    for (size_t i = 0; i < tracks.size(); ++i)
      showSpec.Musics.push_back({"track" + std::to_string(i) + ".mp3", 0, Bytes(tracks[i])});
    cat.UsePackage({dir.File("show.exe"), test::WriteShow(dir.File("show.exe"), showSpec)});
    cat.ExtractInto(AddBackslash(dir.Path()));
    settings.SS_Music = ssMusic;
    cat.UseSettings(&settings);
    cat.SetRandomSource(SeededSource(11));
    cat.SetWaveOutAvailable([audio] { return audio; });
    cat.OpenMusic();
    music.reset();  // one music object per port at a time
    music = std::make_unique<TBackgroundMusic>(cat, audio_, clock.Factory(), owner.Post());
  }
  // What the slideshow does on activation, then the event loop's turn.
  void Activate() {
    if (cat.HasMusic()) music->StartFirstMusic();
    Pump();
  }
  // The event loop's turn: every extraction asked for is finished and its result taken.
  void Pump() {
    do cat.WaitMusicExtraction();
    while (owner.RunPending() > 0);
  }
  // Virtual time passes with the event loop turning every 10 ms.
  void Run(int64_t ms) {
    for (int64_t t = 0; t < ms; t += 10) {
      clock.Advance(std::min<int64_t>(10, ms - t));
      Pump();
    }
  }
  test::TOwnerQueue owner;  // first: the catalogue's worker posts into it
  test::TTempDir dir;
  TSSExeSettings settings;
  TMediaCatalogue cat;
  test::TFakeClock clock;
  TFakeAudio audio_{clock};
  std::unique_ptr<TBackgroundMusic> music;
};

TEST_F(MusicTest, TracksFollowEachOtherAndTheListWraps) {
  struct Case {
    const char* what;
    std::vector<std::string> tracks;
    int64_t runMs;
    std::vector<std::string> played;  // contents of the files loaded, in order
  } cases[] = {
      {"two tracks wrap to the first", {"5000", "7000"}, 18000, {"5000", "7000", "5000", "7000"}},
      {"a short track is followed by the next", {"1500", "9000"}, 2000, {"1500", "9000"}},
      {"a track with a late error is skipped", {"BAD", "4000"}, 1000, {"BAD", "4000"}},
      {"a track failing at once is skipped", {"BADNOW", "4000"}, 1000, {"BADNOW", "4000"}},
      {"a failure after a good track", {"3000", "BAD", "4000"}, 3500, {"3000", "BAD", "4000"}},
      {"all failing stops without a loop",
       {"BAD", "BADNOW", "BAD"},
       60000,
       {"BAD", "BADNOW", "BAD"}},
      {"one failing track stops", {"BADNOW"}, 60000, {"BADNOW"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    audio_.Sources.clear();
    Open(c.tracks);
    Activate();
    Run(c.runMs);
    EXPECT_EQ(audio_.Sources, c.played);
    const bool allFail = std::all_of(c.tracks.begin(), c.tracks.end(),
                                     [](auto& t) { return t.rfind("BAD", 0) == 0; });
    EXPECT_EQ(music->Active(), !allFail);
    music->StopMusic();
    music.reset();
  }
}

TEST_F(MusicTest, OneTrackLoopsWithoutBeingExtractedAgain) {
  Open({"180000"});
  Activate();
  struct stat before {};
  ASSERT_EQ(::stat(cat.MusicTempFile().c_str(), &before), 0);
  Run(179000);
  EXPECT_EQ(music->TrackBarMax(), 180);
  EXPECT_EQ(music->TrackBarPosition(), 179);
  Run(3 * 180000);
  EXPECT_EQ(audio_.Count("source"), 1);
  EXPECT_EQ(audio_.Count("seek 0"), 3);
  EXPECT_TRUE(audio_.Playing());
  EXPECT_EQ(cat.CurMusic(), 0);
  struct stat after {};
  ASSERT_EQ(::stat(cat.MusicTempFile().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same extracted file";
  // A single track shorter than the poll's whole seconds loops too.
  audio_.Sources.clear();
  audio_.Log.clear();
  Open({"900"});
  Activate();
  Run(5000);
  EXPECT_EQ(audio_.Sources.size(), 1u);
  EXPECT_GE(audio_.Count("seek 0"), 4);
}

TEST_F(MusicTest, AShuffledListRepeatsTheSameOrder) {
  Open({"1000", "2000", "3000"}, /*ssMusic=*/2);
  const std::vector<int32_t> order = cat.MusicOrder();
  ASSERT_NE(order, (std::vector<int32_t>{0, 1, 2})) << "choose a seed that shuffles";
  Activate();
  Run(2 * 6000 + 100);  // two rounds, then the first of the third
  std::vector<std::string> expected;
  for (int round = 0; round < 3; ++round)
    for (int32_t k : order) expected.push_back(std::to_string((k + 1) * 1000));
  expected.resize(7);
  EXPECT_EQ(audio_.Sources, expected);
}

TEST_F(MusicTest, PauseHoldsTheTrackAndResumeContinuesIt) {
  Open({"10000", "20000"});
  Activate();
  Run(3000);
  music->PauseMusic();
  EXPECT_FALSE(music->Playing());
  const int64_t held = music->TrackBarPosition();
  Run(60000);  // no poll and no end while paused
  EXPECT_EQ(music->TrackBarPosition(), held);
  EXPECT_EQ(audio_.Sources.size(), 1u);
  EXPECT_EQ(audio_.PositionMs(), 3000);
  music->ResumeMusic();
  Run(6900);
  EXPECT_EQ(audio_.Sources.size(), 1u) << "the same track continues";
  Run(200);
  EXPECT_EQ(audio_.Sources, (std::vector<std::string>{"10000", "20000"}));
  // Pause and resume do nothing once the music is stopped.
  music->StopMusic();
  const size_t calls = audio_.Log.size();
  music->PauseMusic();
  music->ResumeMusic();
  music->SeekMusic(3);
  EXPECT_EQ(audio_.Log.size(), calls);
}

TEST_F(MusicTest, TheBrowserBoxStartsOncePausesAndResumes) {
  Open({"10000", "20000"});
  EXPECT_FALSE(music->MusicStarted());
  music->ChkMusicClick(true);
  EXPECT_TRUE(music->MusicStarted());
  Pump();
  EXPECT_TRUE(music->Playing());
  Run(4000);
  music->ChkMusicClick(false);
  Run(30000);
  music->ChkMusicClick(true);
  EXPECT_TRUE(music->Playing());
  EXPECT_EQ(audio_.Count("source"), 1) << "ticking again resumes, it does not restart the list";
  EXPECT_EQ(audio_.PositionMs(), 4000);
  Run(6100);
  EXPECT_EQ(audio_.Sources, (std::vector<std::string>{"10000", "20000"}));
}

TEST_F(MusicTest, WithoutAudioOutputThereIsNoMusic) {
  Open({"10000"}, 1, /*audio=*/false);
  EXPECT_EQ(cat.MusicCount(), 0);
  EXPECT_FALSE(cat.HasMusic());  // the browser hides its box; the slideshow never starts
  Activate();
  music->ChkMusicClick(true);
  Run(20000);
  EXPECT_TRUE(audio_.Log.empty());
  // A missing file starts nothing either.
  TStartupState gone;
  gone.DatabaseFile = cat.Package().DatabaseFile;
  gone.StartOffset = cat.Package().StartOffset;
  gone.MusicTempFile = dir.File("gone.mp3");
  cat.SetStartup(gone);
  music->StartMusic();
  EXPECT_TRUE(audio_.Log.empty());
}

TEST_F(MusicTest, StopMusicAlwaysReleasesThePlayer) {
  Open({"10000", "20000"});
  Activate();
  Run(1000);
  audio_.ThrowOnStop = true;
  music->StopMusic();
  EXPECT_EQ(audio_.Log.back(), "release");
  EXPECT_FALSE(music->Active());
  const size_t calls = audio_.Log.size();
  Run(30000);  // the poll is disarmed and nothing restarts
  EXPECT_EQ(audio_.Log.size(), calls);
  music.reset();  // destroying after StopMusic touches the player no more
  EXPECT_EQ(audio_.Log.size(), calls);
}

TEST_F(MusicTest, ATrackOnItsWayFollowsPauseAndStop) {
  // Paused before the first track is ready: it is loaded but waits for the resume.
  Open({"10000", "20000"});
  music->StartFirstMusic();
  EXPECT_TRUE(music->Active());
  EXPECT_TRUE(music->Extracting());
  music->PauseMusic();
  Pump();
  EXPECT_EQ(audio_.Log, (std::vector<std::string>{"source"}));
  EXPECT_TRUE(music->Loaded());
  Run(5000);
  EXPECT_EQ(audio_.PositionMs(), 0);
  music->ResumeMusic();
  Run(2000);
  EXPECT_EQ(audio_.PositionMs(), 2000);

  // Stopped (the window closes) while a track is on its way: the player stays
  // released, nothing is loaded afterwards.
  Run(8000);  // into the second track
  audio_.Log.clear();
  music->PauseMusic();
  music->ResumeMusic();
  music->StartFirstMusic();
  music->StopMusic();
  Pump();
  Run(30000);
  EXPECT_EQ(std::count(audio_.Log.begin(), audio_.Log.end(), "source"), 0);
  EXPECT_FALSE(music->Active());
  EXPECT_FALSE(music->Loaded());

  // Destroyed while a track is on its way: the late result finds nobody.
  music->StartFirstMusic();
  music.reset();
  Pump();
  EXPECT_EQ(std::count(audio_.Log.begin(), audio_.Log.end(), "source"), 0);
}

TEST_F(MusicTest, ATrackThatCannotBeExtractedIsSkipped) {
  Open({"3000", "4000"});
  // The second track's record is deleted from the package after the order was built
  // (the catalogue's own cursor closed, so the package can be written): its extraction
  // fails, the list goes on with the first.
  cat.CloseMusic();
  {
    TTinyTable musics;
    musics.SetDatabaseName(cat.Package().DatabaseFile);
    musics.SetKestrinStartOffSet(cat.Package().StartOffset);
    musics.SetTableName(package::musics::kTable);
    musics.Open();
    musics.SetRecNo(2);
    ASSERT_EQ(musics.RecNo(), 2);
    musics.Delete();
    musics.Close();
  }
  Activate();
  Run(3500);
  EXPECT_EQ(audio_.Sources, (std::vector<std::string>{"3000", "3000"}));
  EXPECT_TRUE(music->Playing());
}

}  // namespace
}  // namespace qv
