// The catalogue's music extraction on its worker thread (ExtractMusicAsync): the
// result comes back on the owner's thread with the same file rules as ExtractMusic; a
// newer request supersedes an older one; cancelling, reopening and destroying the
// catalogue while the worker runs leave no report and no stray file behind; pictures
// are read on the owner's thread meanwhile. Plain gtest without Qt, so that the
// ThreadSanitizer build runs it.
#include "app/music_extractor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "app/catalogue.h"
#include "app/kestrin_utils.h"
#include "support/show_fixture.h"
#include "db/database.h"
#include "support/owner_queue.h"

namespace qv {
namespace {

using test::Bytes;

// A track big enough that the worker is still busy when the test acts.
TBytes BigTrack(char fill) {
  return TBytes(1 << 20, uint8_t(fill));
}

// The extracted tracks in folder, by name.
std::vector<std::string> TrackFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind("QXSLMusic", 0) == 0)
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class MusicExtractorTest : public ::testing::Test {
 protected:
  void Build(std::vector<test::TStoredFile> musics, const std::string& password = "",
             int images = 0) {
    test::TShowSpec showSpec;
    showSpec.Musics = std::move(musics);
    showSpec.Password = password;
    for (int i = 0; i < images; ++i)
      showSpec.Images.push_back({"img" + std::to_string(i) + ".jpg", 0,
                             Bytes("picture " + std::to_string(i) + std::string(50000, 'p'))});
    cat = std::make_unique<TMediaCatalogue>();
    TStartupState startup;
    startup.DatabaseFile = dir.File("show" + std::to_string(++builds) + ".exe");
    startup.StartOffset = test::WriteShow(startup.DatabaseFile, showSpec);
    startup.TempParent = AddBackslash(dir.Path());
    cat->SetStartup(startup);
    cat->UseSettings(&settings);
    cat->SetWaveOutAvailable([] { return true; });
    // An encrypted show asks for its password once, when its first cursor opens, and
    // the prompt keeps it in the session as the program's login does: the worker's own
    // connection finds it there and asks nothing.
    prompts = 0;
    Sessions().DefaultSession().RemoveAllPasswords();
    SetPasswordPrompt([this, password](const std::string&) -> std::optional<std::string> {
      EXPECT_EQ(std::this_thread::get_id(), ownerThread) << "asked on the owner's thread";
      ++prompts;
      Sessions().DefaultSession().AddPassword(password);
      return password;
    });
    cat->OpenMusic();
  }
  void TearDown() override {
    cat.reset();
    SetPasswordPrompt(nullptr);
    Sessions().DefaultSession().RemoveAllPasswords();
  }
  int prompts = 0;
  // Asks for track index; the results are logged as "index:ok".
  void Ask(int32_t index) {
    cat->ExtractMusicAsync(index, owner.Post(), [this, index](bool ok) {
      EXPECT_EQ(std::this_thread::get_id(), ownerThread) << "reported on the owner's thread";
      log.push_back(std::to_string(index) + (ok ? ":ok" : ":failed"));
    });
  }
  // The event loop's turn once the worker is done.
  void Settle() {
    do cat->WaitMusicExtraction();
    while (owner.RunPending() > 0);
  }
  test::TOwnerQueue owner;  // first: it outlives the catalogue's worker
  test::TTempDir dir;
  TSSExeSettings settings;
  std::unique_ptr<TMediaCatalogue> cat;
  std::vector<std::string> log;
  int builds = 0;
  const std::thread::id ownerThread = std::this_thread::get_id();
};

TEST_F(MusicExtractorTest, TracksArriveOnTheOwnersThreadWithTheFileRules) {
  for (const std::string password : {"", "open-sesame"}) {
    SCOPED_TRACE(password.empty() ? "plain" : "encrypted");
    log.clear();
    Build({{"D:\\Music\\first.MP3", 0, Bytes("first track")},
           {"second", 0, Bytes("second track")},
           {"third.ogg", 0, Bytes("third track")}},
          password);
    Ask(0);
    EXPECT_EQ(cat->CurMusic(), 0);  // at once
    EXPECT_TRUE(log.empty()) << "never reported from inside the request";
    Settle();
    const std::string folder = cat->TempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"0:ok"}));
    EXPECT_EQ(cat->MusicTempFile(), folder + "QXSLMusic.MP3");
    EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("first track"));
    struct stat st {};
    ASSERT_EQ(::stat(cat->MusicTempFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The next track replaces the previous file, whatever its extension.
    Ask(1);
    Settle();
    EXPECT_EQ(cat->MusicTempFile(), folder + "QXSLMusic");
    EXPECT_EQ(TrackFiles(folder), (std::vector<std::string>{"QXSLMusic"}));
    Ask(2);
    Settle();
    EXPECT_EQ(TrackFiles(folder), (std::vector<std::string>{"QXSLMusic.ogg"}));
    EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("third track"));

    // Failures are reported too, and leave the track extracted last alone.
    Ask(3);
    Settle();
    EXPECT_EQ(log.back(), "3:failed");
    EXPECT_EQ(cat->CurMusic(), 3);
    EXPECT_EQ(cat->MusicTempFile(), folder + "QXSLMusic.ogg");
    EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("third track"));

    EXPECT_EQ(prompts, password.empty() ? 0 : 1);
    // The catalogue's close deletes the track and the private folder.
    cat.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
  }
}

TEST_F(MusicExtractorTest, ANewerRequestSupersedesAnOlderOne) {
  Build({{"big.mp3", 0, BigTrack('a')}, {"small.wav", 0, Bytes("small")}, {"b.mp3", 0, BigTrack('b')}});
  // A burst of requests, as a viewer skipping through tracks would cause: only the last
  // one reports and only its file is left.
  for (int i = 0; i < 20; ++i) Ask(i % 3);
  Ask(1);
  Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"1:ok"}));
  EXPECT_EQ(TrackFiles(cat->TempFolder()), (std::vector<std::string>{"QXSLMusic.wav"}));
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("small"));

  // A request made while the worker writes an older one, after its report was posted
  // but before it ran: only the newer one counts.
  log.clear();
  Ask(0);
  cat->WaitMusicExtraction();
  ASSERT_EQ(owner.Size(), 1u);
  Ask(2);
  Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"2:ok"}));
  EXPECT_EQ(TrackFiles(cat->TempFolder()), (std::vector<std::string>{"QXSLMusic.mp3"}));
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), BigTrack('b'));
}

TEST_F(MusicExtractorTest, CancellingOrClosingWhileTheWorkerRunsLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void(std::unique_ptr<TMediaCatalogue>&)> interrupt;
  } cases[] = {
      {"cancel", [](auto& c) { c->CancelMusicExtraction(); }},
      {"reopen the music", [](auto& c) { c->OpenMusic(); }},
      {"extract at once", [](auto& c) { c->ExtractMusic(1); }},
      {"close", [](auto& c) { c->Close(); }},
      {"destroy", [](auto& c) { c.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    Build({{"big.mp3", 0, BigTrack('a')}, {"small.wav", 0, Bytes("small")}});
    Ask(0);
    const std::string parent = AddBackslash(dir.Path());
    c.interrupt(cat);
    // Whatever the worker had done by then, its report is never taken.
    if (cat) cat->WaitMusicExtraction();
    owner.RunPending();
    EXPECT_TRUE(log.empty());
    if (cat) {
      // Only a track extracted at once is left.
      const std::vector<std::string> expected =
          std::string(c.what) == "extract at once" ? std::vector<std::string>{"QXSLMusic.wav"}
                                                   : std::vector<std::string>{};
      EXPECT_EQ(TrackFiles(cat->TempFolder()), expected);
      // The catalogue still extracts afterwards.
      Ask(1);
      Settle();
      EXPECT_EQ(log, (std::vector<std::string>{"1:ok"}));
      EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("small"));
    }
    cat.reset();
    // Only the test's own files are left in the parent folder.
    for (const auto& e : std::filesystem::directory_iterator(parent))
      EXPECT_EQ(e.path().filename().string().rfind("quorvex-", 0), std::string::npos)
          << e.path();
  }
}

TEST_F(MusicExtractorTest, PicturesAreReadOnTheOwnersThreadMeanwhile) {
  for (const std::string password : {"", "open-sesame"}) {
    SCOPED_TRACE(password.empty() ? "plain" : "encrypted");
    log.clear();
    Build({{"a.mp3", 0, BigTrack('a')}, {"b.mp3", 0, BigTrack('b')}}, password, 4);
    cat->OpenImages(false);
    ASSERT_EQ(cat->ImageCount(), 4);
    TImageRecordReader pictures(cat->Package());
    for (int round = 0; round < 4; ++round) {
      Ask(round % 2);
      // The owner's thread reads pictures while the worker reads the track.
      do {
        for (int i = 0; i < 4; ++i) {
          TStoredImage image;
          ASSERT_TRUE(pictures.Read(cat->LoadImage(i), image));
          EXPECT_EQ(image.Facts.FileName, "img" + std::to_string(i) + ".jpg");
          EXPECT_EQ(image.Facts.FileSize, 50009);
        }
      } while (!owner.Size());
      Settle();
    }
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "1:ok"), 2);
    EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), BigTrack('b'));
    cat->Close();
  }
}

}  // namespace
}  // namespace qv
