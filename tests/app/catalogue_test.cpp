// The media catalogue over a built show: play orders, positions, loading into a view,
// music positions and the extraction of tracks.
#include "app/catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

#include "app/kestrin_utils.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

using test::Bytes;

class TFakeView : public TImageViewSink {
 public:
  bool LoadPicture(const TBytes& stream) override {
    Loaded.push_back(stream);
    return !stream.empty() && stream[0] != 'X';  // "X..." stands for an undecodable file
  }
  void Blank() override { ++Blanks; }
  std::vector<TBytes> Loaded;
  int Blanks = 0;
};

TRandomSource SeededSource(uint32_t seed) {
  return [seed] {
    auto engine = std::make_shared<std::mt19937>(seed);
    return TRandomPick(
        [engine](int32_t k) { return std::uniform_int_distribution<int32_t>(0, k - 1)(*engine); });
  };
}

std::vector<int32_t> Identity(int n) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

bool IsPermutation(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v == Identity(int(v.size()));
}

class CatalogueTest : public ::testing::Test {
 protected:
  // A show with `images` images named img0 ... and the given tracks.
  void Build(int images, std::vector<test::TStoredFile> musics = {}) {
    test::TShowSpec schema;
    for (int i = 0; i < images; ++i)
      schema.Images.push_back({"C:\\照片\\img" + std::to_string(i) + ".jpg", 38906.25 + i,
                               Bytes("img" + std::to_string(i)), i ? 38000.5 : 0});
    schema.Musics = std::move(musics);
    cat.reset();
    show = dir.File("show" + std::to_string(++builds) + ".exe");
    cat = std::make_unique<TMediaCatalogue>();
    cat->DatabaseFile = show;
    cat->StartOffset = test::WriteShow(show, schema);
    cat->ShowSettings = &settings;
    cat->SetRandomSource(SeededSource(7));
  }
  test::TTempDir dir;
  std::string show;
  int builds = 0;
  TSSExeSettings settings;
  std::unique_ptr<TMediaCatalogue> cat;
};

TEST(BuildOrderTest, DrawsTwiceFromAnOrderedList) {
  // Always picking the second of what is left (the first when one is left):
  // pass one turns 0 1 2 into 1 2 0, pass two turns that into 2 0 1.
  TRandomPick second = [](int32_t k) { return k > 1 ? 1 : 0; };
  EXPECT_EQ(BuildOrder(3, true, second), (std::vector<int32_t>{2, 0, 1}));
  // The last of what is left reverses twice: stored order again.
  EXPECT_EQ(BuildOrder(6, true, [](int32_t k) { return k - 1; }), Identity(6));
  EXPECT_EQ(BuildOrder(4, false, nullptr), Identity(4));
  EXPECT_TRUE(BuildOrder(0, true, second).empty());
  EXPECT_TRUE(BuildOrder(-3, false, nullptr).empty());
}

TEST(BuildOrderTest, SeedsDecideThePermutation) {
  auto a = BuildOrder(20, true, SeededSource(1)());
  auto b = BuildOrder(20, true, SeededSource(2)());
  EXPECT_TRUE(IsPermutation(a));
  EXPECT_TRUE(IsPermutation(b));
  EXPECT_NE(a, b);
  EXPECT_EQ(a, BuildOrder(20, true, SeededSource(1)()));
  // The clock source is seeded anew for every build.
  TRandomSource clock = ClockRandomSource();
  EXPECT_NE(BuildOrder(20, true, clock()), BuildOrder(20, true, clock()));
}

TEST_F(CatalogueTest, ImagesAreShuffledOnlyWhenAllowedAndAsked) {
  Build(5);
  struct {
    bool allowRandom, randomPlay, shuffled;
  } cases[] = {
      {false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allowRandom << c.randomPlay);
    settings.SS_RandomPlay = c.randomPlay;
    cat->CurImage = 3;
    cat->OpenImages(c.allowRandom);
    EXPECT_EQ(cat->ImageCount, 5);
    EXPECT_EQ(cat->CurImage, 0);
    EXPECT_TRUE(IsPermutation(cat->ImageOrder));
    EXPECT_EQ(cat->ImageOrder == Identity(5), !c.shuffled);
  }
  // The image at a position is the record its order entry names.
  TFakeView view;
  cat->LoadImage(1, &view);
  EXPECT_EQ(view.Loaded.back(), Bytes("img" + std::to_string(cat->ImageOrder[1])));
}

TEST_F(CatalogueTest, LoadImageReadsTheFactsAndShowsThePicture) {
  Build(3);
  cat->OpenImages(false);
  TFakeView view;
  cat->LoadImage(2, &view);
  EXPECT_EQ(cat->CurImage, 2);
  EXPECT_EQ(cat->CurFileName, "C:\\照片\\img2.jpg");
  EXPECT_EQ(cat->CurFileDateTime, 38908.25);
  EXPECT_EQ(cat->CurExifDateTime, 38000.5);
  EXPECT_EQ(cat->CurFileSize, 4);
  ASSERT_EQ(view.Loaded.size(), 1u);
  EXPECT_EQ(view.Loaded[0], Bytes("img2"));
  EXPECT_EQ(view.Blanks, 0);

  // A position outside the order moves CurImage and loads nothing.
  cat->LoadImage(9, &view);
  EXPECT_EQ(cat->CurImage, 9);
  EXPECT_EQ(view.Loaded.size(), 1u);
  EXPECT_EQ(cat->CurFileName, "C:\\照片\\img2.jpg");
  cat->LoadImage(-1, &view);
  EXPECT_EQ(view.Loaded.size(), 1u);
}

TEST_F(CatalogueTest, AnUndecodablePictureBlanksTheViewButUpdatesTheFacts) {
  test::TShowSpec schema;
  schema.Images = {{"bad.jpg", 38906, Bytes("XXXXXXXX"), 0}};
  show = dir.File("bad.exe");
  TMediaCatalogue c;
  c.DatabaseFile = show;
  c.StartOffset = test::WriteShow(show, schema);
  c.OpenImages(false);
  TFakeView view;
  c.LoadCurrentImage(&view);
  EXPECT_EQ(view.Blanks, 1);
  EXPECT_EQ(c.CurFileName, "bad.jpg");
  EXPECT_EQ(c.CurFileSize, 8);
}

TEST_F(CatalogueTest, PositionsStopAtTheEnds) {
  Build(1);
  cat->OpenImages(false);
  EXPECT_FALSE(cat->HasPrevImage());
  EXPECT_FALSE(cat->HasNextImage());
  cat->LastImage();
  EXPECT_EQ(cat->CurImage, 0);
  cat->FirstImage();
  EXPECT_EQ(cat->CurImage, 0);

  Build(5);
  cat->OpenImages(false);
  TFakeView view;
  cat->PrevImage(&view);
  EXPECT_EQ(cat->CurImage, 0);
  cat->NextImage();  // without a view: the position only
  EXPECT_EQ(cat->CurImage, 1);
  EXPECT_TRUE(view.Loaded.empty());
  cat->NextImage(&view);
  EXPECT_EQ(view.Loaded.back(), Bytes("img2"));
  cat->LastImage();
  EXPECT_EQ(cat->CurImage, 4);
  EXPECT_TRUE(cat->HasPrevImage());
  EXPECT_FALSE(cat->HasNextImage());
  cat->NextImage();
  EXPECT_EQ(cat->CurImage, 4);
  cat->PrevImage(&view);
  EXPECT_EQ(view.Loaded.back(), Bytes("img3"));
  cat->FirstImage(&view);
  EXPECT_EQ(view.Loaded.back(), Bytes("img0"));
}

TEST_F(CatalogueTest, LoadCurrentImageMovesAPositionOutsideTheImagesToTheFirst) {
  Build(5);
  cat->OpenImages(false);
  for (int32_t cur : {7, 5, -1}) {
    TFakeView view;
    cat->CurImage = cur;
    cat->LoadCurrentImage(&view);
    EXPECT_EQ(cat->CurImage, 0);
    ASSERT_EQ(view.Loaded.size(), 1u);
    EXPECT_EQ(view.Loaded[0], Bytes("img0"));
  }
}

TEST_F(CatalogueTest, MusicOrderCountAndPositions) {
  Build(0, {{"a.mp3", 0, Bytes("A")},
            {"b.mp3", 0, Bytes("B")},
            {"c.mp3", 0, Bytes("C")},
            {"d.mp3", 0, Bytes("D")},
            {"e.mp3", 0, Bytes("E")},
            {"f.mp3", 0, Bytes("F")}});
  cat->SetWaveOutAvailable([] { return true; });
  settings.SS_Music = 1;
  cat->OpenMusic();
  EXPECT_EQ(cat->MusicCount, 6);
  EXPECT_EQ(cat->CurMusic, 1);
  EXPECT_EQ(cat->MusicOrder, Identity(6));
  EXPECT_TRUE(cat->HasNextMusic());

  settings.SS_Music = 2;
  cat->OpenMusic();
  EXPECT_TRUE(IsPermutation(cat->MusicOrder));
  EXPECT_NE(cat->MusicOrder, Identity(6));

  // Without an audio device there is no music, but the order is still built.
  cat->SetWaveOutAvailable([] { return false; });
  cat->OpenMusic();
  EXPECT_EQ(cat->MusicCount, 0);
  EXPECT_EQ(cat->MusicOrder.size(), 6u);
  EXPECT_FALSE(cat->HasMusic());
  EXPECT_FALSE(cat->HasNextMusic());
}

TEST_F(CatalogueTest, OneTrackHasNoNextAfterFirstMusic) {
  Build(0, {{"only.wav", 0, Bytes("RIFF")}});
  cat->TempFolder = AddBackslash(dir.Path());
  cat->SetWaveOutAvailable([] { return true; });
  cat->OpenMusic();
  EXPECT_EQ(cat->CurMusic, 1);
  EXPECT_FALSE(cat->HasNextMusic());  // 1 is not below MusicCount - 1
  cat->FirstMusic();
  EXPECT_EQ(cat->CurMusic, 0);
  EXPECT_FALSE(cat->HasNextMusic());
  cat->NextMusic();
  EXPECT_EQ(cat->CurMusic, 0);
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile), Bytes("RIFF"));
}

TEST(MusicExtensionTest, KeepsOnlyAShortRunOfLettersAndDigits) {
  struct {
    const char* stored;
    const char* ext;
  } cases[] = {
      {"D:\\Music\\Song.MP3", ".MP3"},  // folder path and letter case as stored
      {"song", ""},
      {"a.b\\noext", ""},  // the dot belongs to a folder
      {"c:x.wav", ".wav"},
      {"t.abcdefghij", ".abcdefghij"},
      {"t.abcdefghijk", ""},  // eleven characters
      {"t.", ""},
      {"x.mp3/../../y", ""},
      {"x./etc/passwd", ""},
      {"a..", ""},
      {"m.m\x01p3", ""},
      {"m.mp\xC3\xA9", ""},  // non-ASCII letter
      {"m.mp 3", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MusicExtension(c.stored), c.ext) << c.stored;
}

TEST_F(CatalogueTest, TracksAreExtractedUnderTheirExtensionAndReplaced) {
  Build(0, {{"D:\\Music\\Song.MP3", 0, Bytes("ID3 one")},
            {"D:\\Music\\noext", 0, Bytes("two")},
            {"evil.mp3/../../x", 0, Bytes("three")}});
  const std::string folder = AddBackslash(dir.Path());
  cat->TempFolder = folder;
  cat->SetWaveOutAvailable([] { return true; });
  cat->OpenMusic();
  cat->FirstMusic();
  EXPECT_EQ(cat->MusicTempFile, folder + "QXSLMusic.MP3");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile), Bytes("ID3 one"));
  struct stat st;
  ASSERT_EQ(::stat(cat->MusicTempFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  cat->NextMusic();
  EXPECT_EQ(cat->CurMusic, 1);
  EXPECT_EQ(cat->MusicTempFile, folder + "QXSLMusic");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile), Bytes("two"));
  EXPECT_NE(::access((folder + "QXSLMusic.MP3").c_str(), F_OK), 0);  // the old track is gone

  cat->NextMusic();
  EXPECT_EQ(cat->MusicTempFile, folder + "QXSLMusic");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile), Bytes("three"));

  cat->Close();
  EXPECT_NE(::access((folder + "QXSLMusic").c_str(), F_OK), 0);
}

TEST_F(CatalogueTest, ExtractionReplacesALinkInsteadOfWritingThroughIt) {
  Build(0, {{"a.mp3", 0, Bytes("music")}});
  const std::string folder = AddBackslash(dir.Path());
  test::WriteFileBytes(dir.File("victim"), Bytes("keep"));
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), (folder + "QXSLMusic.mp3").c_str()), 0);
  cat->TempFolder = folder;
  cat->OpenMusic();
  cat->FirstMusic();
  EXPECT_EQ(test::ReadFileBytes(dir.File("victim")), Bytes("keep"));
  struct stat st;
  ASSERT_EQ(::lstat((folder + "QXSLMusic.mp3").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(test::ReadFileBytes(folder + "QXSLMusic.mp3"), Bytes("music"));
}

TEST_F(CatalogueTest, TheTrackGoesIntoAPrivateFolderRemovedWithTheCatalogue) {
  Build(0, {{"a.ogg", 0, Bytes("OggS")}});
  cat->TempParent = AddBackslash(dir.Path());
  cat->OpenMusic();
  cat->FirstMusic();
  const std::string folder = cat->TempFolder;
  ASSERT_EQ(folder.rfind(cat->TempParent + "quorvex-", 0), 0u) << folder;
  EXPECT_EQ(cat->MusicTempFile, folder + "QXSLMusic.ogg");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile), Bytes("OggS"));
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  cat.reset();
  EXPECT_NE(::access(folder.c_str(), F_OK), 0);
}

TEST_F(CatalogueTest, FailuresAreSwallowedAndKeepTheStateReached) {
  TMediaCatalogue c;
  c.DatabaseFile = dir.File("missing.exe");
  c.StartOffset = 1000;
  c.TempParent = AddBackslash(dir.Path());
  TFakeView view;
  c.OpenImages(true);
  c.OpenThumbs();
  c.OpenMusic();
  c.LoadCurrentImage(&view);
  c.NextImage(&view);
  c.FirstMusic();
  c.NextMusic();
  EXPECT_EQ(c.ImageCount, 0);
  EXPECT_EQ(c.CurImage, 0);
  EXPECT_EQ(c.MusicCount, 0);
  EXPECT_TRUE(view.Loaded.empty());
  EXPECT_TRUE(c.MusicTempFile.empty());
  EXPECT_FALSE(c.ImageDB.Active());

  // An open that fails after a good one leaves the earlier count.
  Build(2);
  cat->OpenImages(false);
  cat->DatabaseFile = dir.File("missing.exe");
  cat->OpenImages(false);
  EXPECT_EQ(cat->ImageCount, 2);
  EXPECT_FALSE(cat->ImageDB.Active());
  cat->LoadImage(1, &view);  // the cursor is closed: nothing loads
  EXPECT_TRUE(view.Loaded.empty());
}

}  // namespace
}  // namespace qv
