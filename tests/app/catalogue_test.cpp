// The media catalogue over a built show: play orders, positions, reading image and
// thumbnail records, music positions and the extraction of tracks; and the image record
// reader the picture source's workers use.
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

// The stored bytes of the record at a position (empty when there is none).
TBytes BytesAt(TMediaCatalogue& c, int32_t position) {
  TStoredImage image;
  // Takes the record number and the package from the catalogue; the bytes come through a reader
  // made for this one call.
  if (!TImageRecordReader(c.Package()).Read(c.RecordAt(position), image)) return {};
  return image.Data;
}

// Each call of the source starts a new engine from the same seed, so the same build gives the same
// order again. The engine sits behind a shared_ptr so that copies of the pick go on in one
// sequence. The numbers uniform_int_distribution draws differ between standard libraries, so the
// tests check properties of a seeded order, not a fixed one.
TRandomSource SeededSource(uint32_t seed) {
  return [seed] {
    auto engine = std::make_shared<std::mt19937>(seed);
    return TRandomPick(
        [engine](int32_t k) { return std::uniform_int_distribution<int32_t>(0, k - 1)(*engine); });
  };
}

// The order in which records are stored. n must not be negative, as the cast would ask for a huge
// vector.
std::vector<int32_t> Identity(int n) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// Sorts its own copy; a repeat or a gap then shows, as {0, 2, 2} differs from {0, 1, 2}.
bool IsPermutation(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v == Identity(int(v.size()));
}

// Gives a test a show file on disk and a catalogue over it. cat is declared last and so destroyed
// first, while the settings it points to still exist.
class CatalogueTest : public ::testing::Test {
 protected:
  // A show with `images` images named img0 ... and the given tracks.
  void Build(int images, std::vector<test::TStoredFile> musics = {}) {
    test::TShowSpec schema;
    // Image i is dated 38906.25 + i and holds the bytes "img" + i, so a test can tell which record
    // it got; image 0 alone has an EXIF date of 0.
    for (int i = 0; i < images; ++i)
      schema.Images.push_back({"C:\\照片\\img" + std::to_string(i) + ".jpg", 38906.25 + i,
                               Bytes("img" + std::to_string(i)), i ? 38000.5 : 0});
    schema.Musics = std::move(musics);
    // The old catalogue goes before a new show is written, and the counter gives each show a file
    // name of its own.
    cat.reset();
    show = dir.File("show" + std::to_string(++builds) + ".exe");
    cat = std::make_unique<TMediaCatalogue>();
    cat->UsePackage({show, test::WriteShow(show, schema)});
    cat->UseSettings(&settings);
    cat->SetRandomSource(SeededSource(7));
  }
  test::TTempDir dir;
  std::string show;
  int builds = 0;
  // Reached by the catalogue through a pointer: a test changes it after Build and the next open
  // follows the change.
  TSSExeSettings settings;
  std::unique_ptr<TMediaCatalogue> cat;
};

// The picks are fixed functions, so both passes can be followed by hand. One pass alone would give
// 1 2 0 in the first check and 5 4 3 2 1 0 in the second.
TEST(BuildOrderTest, DrawsTwiceFromAnOrderedList) {
  // Always picking the second of what is left (the first when one is left):
  // pass one turns 0 1 2 into 1 2 0, pass two turns that into 2 0 1.
  TRandomPick second = [](int32_t k) { return k > 1 ? 1 : 0; };
  EXPECT_EQ(BuildOrder(3, true, second), (std::vector<int32_t>{2, 0, 1}));
  // The last of what is left reverses twice: stored order again.
  EXPECT_EQ(BuildOrder(6, true, [](int32_t k) { return k - 1; }), Identity(6));
  // Without shuffling no pick is drawn, so an empty one is accepted.
  EXPECT_EQ(BuildOrder(4, false, nullptr), Identity(4));
  EXPECT_TRUE(BuildOrder(0, true, second).empty());
  EXPECT_TRUE(BuildOrder(-3, false, nullptr).empty());
}

TEST(BuildOrderTest, SeedsDecideThePermutation) {
  auto a = BuildOrder(20, true, SeededSource(1)());
  auto b = BuildOrder(20, true, SeededSource(2)());
  EXPECT_TRUE(IsPermutation(a));
  EXPECT_TRUE(IsPermutation(b));
  // Twenty entries have about 2.4 * 10^18 orders, so equal results from different seeds would
  // hardly be chance.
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
    // Moves away from 0 first, so that the 0 found below must come from OpenImages.
    cat->SeekImage(3);
    cat->OpenImages(c.allowRandom);
    EXPECT_EQ(cat->ImageCount(), 5);
    EXPECT_EQ(cat->CurImage(), 0);
    EXPECT_TRUE(IsPermutation(cat->ImageOrder()));
    // Holds in the shuffled case as long as seed 7 does not draw the stored order, one of 120.
    EXPECT_EQ(cat->ImageOrder() == Identity(5), !c.shuffled);
  }
  // The image at a position is the record its order entry names.
  EXPECT_EQ(cat->LoadImage(1), cat->ImageOrder()[1]);
  EXPECT_EQ(BytesAt(*cat, 1), Bytes("img" + std::to_string(cat->ImageOrder()[1])));
}

TEST_F(CatalogueTest, LoadImageMovesToARecordWhoseFactsTheRecordReaderReads) {
  Build(3);
  cat->OpenImages(false);
  EXPECT_EQ(cat->LoadImage(2), 2);
  EXPECT_EQ(cat->CurImage(), 2);
  EXPECT_EQ(cat->CurRecord(), 2);
  TImageRecordReader reader(cat->Package());
  TStoredImage image;
  ASSERT_TRUE(reader.Read(2, image));
  EXPECT_EQ(image.Facts.FileName, "C:\\照片\\img2.jpg");
  // Record 2 was built with 38906.25 + 2, and "img2" is 4 bytes long.
  EXPECT_EQ(image.Facts.FileDateTime, 38908.25);
  EXPECT_EQ(image.Facts.ExifDateTime, 38000.5);
  EXPECT_EQ(image.Facts.FileSize, 4);
  EXPECT_EQ(image.Data, Bytes("img2"));

  // A position outside the order moves CurImage and names no record.
  EXPECT_EQ(cat->LoadImage(9), -1);
  EXPECT_EQ(cat->CurImage(), 9);
  EXPECT_EQ(cat->LoadImage(-1), -1);
  EXPECT_FALSE(reader.Read(3, image));
  EXPECT_FALSE(reader.Read(-1, image));
  // image still held the bytes of record 2 before the two failed reads, so a failure clears it.
  EXPECT_TRUE(image.Data.empty());

  // Standing at a record: the first position of the order that holds it.
  cat->BuildImageOrder(true);
  // A record that does not exist must leave the position where it was.
  const int32_t at = cat->CurImage();
  EXPECT_FALSE(cat->SeekRecord(3));
  EXPECT_EQ(cat->CurImage(), at);
  // The order is shuffled now, so the check goes from record to position and back through
  // CurRecord.
  for (int32_t r : {0, 1, 2}) {
    ASSERT_TRUE(cat->SeekRecord(r));
    EXPECT_EQ(cat->CurRecord(), r);
  }
}

TEST_F(CatalogueTest, ARecordReaderBesideTheCatalogueReadsAnyRecordInAnyOrder) {
  Build(4);
  cat->OpenImages(false);
  TImageRecordReader reader(cat->Package());
  // Backwards, forwards and the same record twice: a read does not depend on the one before.
  for (int32_t r : {3, 0, 2, 2, 1}) {
    SCOPED_TRACE(r);
    TStoredImage mine;
    ASSERT_TRUE(reader.Read(r, mine));
    EXPECT_EQ(mine.Data, Bytes("img" + std::to_string(r)));
    EXPECT_EQ(mine.Facts.FileName, "C:\\照片\\img" + std::to_string(r) + ".jpg");
    EXPECT_EQ(mine.Facts.FileSize, 4);
  }
  TStoredImage none;
  EXPECT_FALSE(reader.Read(4, none));
  EXPECT_FALSE(reader.Read(-1, none));
  // A package that is not there: a clean failure, also on a second try.
  TImageRecordReader missing({dir.File("missing.exe"), 0});
  EXPECT_FALSE(missing.Read(0, none));
  EXPECT_FALSE(missing.Read(0, none));
}

TEST_F(CatalogueTest, TheMotionFieldMakesTheShowMoveAndEachRecordCarriesItsText) {
  // A still show: no field, no mode, no text.
  Build(1);
  cat->OpenImages(false);
  EXPECT_EQ(cat->MotionMode(), TMotionMode::Off);
  TStoredImage image;
  ASSERT_TRUE(TImageRecordReader(cat->Package()).Read(0, image));
  EXPECT_EQ(image.Facts.Motion, "");

  // A moving show: the texts as stored, a junk one too (the reader of the text falls
  // back to the default move); the record reader does not judge them.
  test::TShowSpec contents;
  contents.WithMotion = true;
  const std::string texts[] = {"auto", "0.1 0.1 0.8 0.8 0 0 1 1", "1 2 3"};
  for (const std::string& t : texts) {
    test::TStoredFile f{"a.jpg", 38906.25, Bytes("img")};
    f.Motion = t;
    contents.Images.push_back(f);
  }
  const std::string moving = dir.File("moving.exe");
  TMediaCatalogue c;
  c.UsePackage({moving, test::WriteShow(moving, contents)});
  // Naming the package alone does not set the mode; OpenImages does.
  EXPECT_EQ(c.MotionMode(), TMotionMode::Off);
  c.OpenImages(false);
  EXPECT_EQ(c.MotionMode(), TMotionMode::Gentle);
  EXPECT_EQ(c.ImageCount(), 3);
  TImageRecordReader reader(c.Package());
  for (int32_t r : {2, 0, 1}) {
    ASSERT_TRUE(reader.Read(r, image));
    EXPECT_EQ(image.Facts.Motion, texts[r]);
    EXPECT_EQ(image.Data, Bytes("img"));
  }
  // Opening a still package again finds it still.
  c.UsePackage({show, 1000});
  // c was at Gentle before, so the Off below cannot be left over from the moving show.
  c.OpenImages(false);
  EXPECT_EQ(c.MotionMode(), TMotionMode::Off);
}

TEST_F(CatalogueTest, ThumbnailsAreReadThroughTheCatalogue) {
  test::TShowSpec schema;
  schema.Images = {{"a.jpg", 0, Bytes("A")}, {"b.jpg", 0, Bytes("B"), 0, 160, 90, 2, Bytes("tb")}};
  show = dir.File("thumbs.exe");
  cat = std::make_unique<TMediaCatalogue>();
  cat->UsePackage({show, test::WriteShow(show, schema)});
  cat->OpenThumbs();
  TStoredThumbnail t;
  ASSERT_TRUE(cat->ReadThumbnail(1, t));
  EXPECT_EQ(t.FileName, "b.jpg");
  EXPECT_EQ(t.Width, 160);
  EXPECT_EQ(t.Height, 90);
  EXPECT_EQ(t.ImageType, 2);
  EXPECT_EQ(t.Data, Bytes("tb"));
  EXPECT_FALSE(cat->ReadThumbnail(2, t));
  cat->CloseImages();
  EXPECT_FALSE(cat->ReadThumbnail(0, t));
}

TEST_F(CatalogueTest, PositionsStopAtTheEnds) {
  Build(1);
  cat->OpenImages(false);
  EXPECT_FALSE(cat->HasPrevImage());
  EXPECT_FALSE(cat->HasNextImage());
  cat->LastImage();
  EXPECT_EQ(cat->CurImage(), 0);
  cat->FirstImage();
  EXPECT_EQ(cat->CurImage(), 0);

  Build(5);
  cat->OpenImages(false);
  cat->PrevImage();
  EXPECT_EQ(cat->CurImage(), 0);
  cat->NextImage();
  EXPECT_EQ(cat->CurImage(), 1);
  cat->NextImage();
  EXPECT_EQ(BytesAt(*cat, cat->CurImage()), Bytes("img2"));
  cat->LastImage();
  EXPECT_EQ(cat->CurImage(), 4);
  EXPECT_TRUE(cat->HasPrevImage());
  EXPECT_FALSE(cat->HasNextImage());
  // Moves past either end are ignored, not wrapped round.
  cat->NextImage();
  EXPECT_EQ(cat->CurImage(), 4);
  cat->PrevImage();
  EXPECT_EQ(BytesAt(*cat, cat->CurImage()), Bytes("img3"));
  cat->FirstImage();
  EXPECT_EQ(BytesAt(*cat, cat->CurImage()), Bytes("img0"));
}

TEST_F(CatalogueTest, LoadCurrentImageMovesAPositionOutsideTheImagesToTheFirst) {
  Build(5);
  cat->OpenImages(false);
  // Far past the end, one past it and below the start. LoadImage would stay at such a position and
  // return -1; LoadCurrentImage goes back to 0.
  for (int32_t cur : {7, 5, -1}) {
    cat->SeekImage(cur);
    EXPECT_EQ(cat->LoadCurrentImage(), 0);
    EXPECT_EQ(cat->CurImage(), 0);
    EXPECT_EQ(BytesAt(*cat, 0), Bytes("img0"));
  }
}

TEST_F(CatalogueTest, MusicOrderCountAndPositions) {
  Build(0, {{"a.mp3", 0, Bytes("A")},
            {"b.mp3", 0, Bytes("B")},
            {"c.mp3", 0, Bytes("C")},
            {"d.mp3", 0, Bytes("D")},
            {"e.mp3", 0, Bytes("E")},
            {"f.mp3", 0, Bytes("F")}});
  // Replaces the check for an audio device, so the result does not depend on the machine.
  cat->SetWaveOutAvailable([] { return true; });
  settings.SS_Music = 1;
  cat->OpenMusic();
  EXPECT_EQ(cat->MusicCount(), 6);
  // Opening leaves the position at 1; FirstMusic is what moves it to 0 and extracts the track.
  EXPECT_EQ(cat->CurMusic(), 1);
  EXPECT_EQ(cat->MusicOrder(), Identity(6));
  EXPECT_TRUE(cat->HasNextMusic());

  settings.SS_Music = 2;
  cat->OpenMusic();
  EXPECT_TRUE(IsPermutation(cat->MusicOrder()));
  EXPECT_NE(cat->MusicOrder(), Identity(6));

  // Without an audio device there is no music, but the order is still built.
  cat->SetWaveOutAvailable([] { return false; });
  cat->OpenMusic();
  EXPECT_EQ(cat->MusicCount(), 0);
  EXPECT_EQ(cat->MusicOrder().size(), 6u);
  EXPECT_FALSE(cat->HasMusic());
  EXPECT_FALSE(cat->HasNextMusic());
}

TEST_F(CatalogueTest, OneTrackHasNoNextAfterFirstMusic) {
  Build(0, {{"only.wav", 0, Bytes("RIFF")}});
  cat->ExtractInto(AddBackslash(dir.Path()));
  cat->SetWaveOutAvailable([] { return true; });
  cat->OpenMusic();
  EXPECT_EQ(cat->CurMusic(), 1);
  EXPECT_FALSE(cat->HasNextMusic());  // 1 is not below MusicCount - 1
  cat->FirstMusic();
  EXPECT_EQ(cat->CurMusic(), 0);
  EXPECT_FALSE(cat->HasNextMusic());
  // There is nothing to move to, so the position and the file written by FirstMusic stay.
  cat->NextMusic();
  EXPECT_EQ(cat->CurMusic(), 0);
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("RIFF"));
}

// The extension becomes part of the temporary file's name, so a separator, blank, control
// character or non-ASCII byte after the last dot drops it whole instead of being cut out. Ten
// characters after the dot still pass, eleven do not.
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
  cat->ExtractInto(folder);
  cat->SetWaveOutAvailable([] { return true; });
  cat->OpenMusic();
  cat->FirstMusic();
  EXPECT_EQ(cat->MusicTempFile(), folder + "QXSLMusic.MP3");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("ID3 one"));
  struct stat st;
  ASSERT_EQ(::stat(cat->MusicTempFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The new name has no extension, so writing it would not overwrite the old file, which has to be
  // removed on its own.
  cat->NextMusic();
  EXPECT_EQ(cat->CurMusic(), 1);
  EXPECT_EQ(cat->MusicTempFile(), folder + "QXSLMusic");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("two"));
  EXPECT_NE(::access((folder + "QXSLMusic.MP3").c_str(), F_OK), 0);  // the old track is gone

  // The third name has no usable extension either, so this track takes over the path of the
  // second, and its bytes show the replacement.
  cat->NextMusic();
  EXPECT_EQ(cat->MusicTempFile(), folder + "QXSLMusic");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("three"));

  cat->Close();
  EXPECT_NE(::access((folder + "QXSLMusic").c_str(), F_OK), 0);
}

TEST_F(CatalogueTest, ExtractionReplacesALinkInsteadOfWritingThroughIt) {
  Build(0, {{"a.mp3", 0, Bytes("music")}});
  const std::string folder = AddBackslash(dir.Path());
  test::WriteFileBytes(dir.File("victim"), Bytes("keep"));
  // The link sits exactly where the track will be written; opening that path for writing would
  // follow it and overwrite victim.
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), (folder + "QXSLMusic.mp3").c_str()), 0);
  cat->ExtractInto(folder);
  cat->OpenMusic();
  cat->FirstMusic();
  EXPECT_EQ(test::ReadFileBytes(dir.File("victim")), Bytes("keep"));
  struct stat st;
  // lstat looks at the entry itself; stat would follow a link and report a regular file either
  // way.
  ASSERT_EQ(::lstat((folder + "QXSLMusic.mp3").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(test::ReadFileBytes(folder + "QXSLMusic.mp3"), Bytes("music"));
}

TEST_F(CatalogueTest, TheTrackGoesIntoAPrivateFolderRemovedWithTheCatalogue) {
  Build(0, {{"a.ogg", 0, Bytes("OggS")}});
  TStartupState startup;
  // The show from Build is opened again through a startup state, which names the parent in which
  // the catalogue makes its folder.
  startup.DatabaseFile = cat->Package().DatabaseFile;
  startup.StartOffset = cat->Package().StartOffset;
  startup.TempParent = AddBackslash(dir.Path());
  cat->SetStartup(startup);
  cat->OpenMusic();
  cat->FirstMusic();
  // Copied, as the name is needed after the catalogue is gone.
  const std::string folder = cat->TempFolder();
  ASSERT_EQ(folder.rfind(startup.TempParent + "quorvex-", 0), 0u) << folder;
  EXPECT_EQ(cat->MusicTempFile(), folder + "QXSLMusic.ogg");
  EXPECT_EQ(test::ReadFileBytes(cat->MusicTempFile()), Bytes("OggS"));
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  cat.reset();
  EXPECT_NE(::access(folder.c_str(), F_OK), 0);
}

TEST_F(CatalogueTest, FailuresAreSwallowedAndKeepTheStateReached) {
  TMediaCatalogue c;
  TStartupState startup;
  startup.DatabaseFile = dir.File("missing.exe");
  startup.StartOffset = 1000;
  startup.TempParent = AddBackslash(dir.Path());
  c.SetStartup(startup);
  c.OpenImages(true);
  c.OpenThumbs();
  c.OpenMusic();
  EXPECT_EQ(c.LoadCurrentImage(), -1);
  c.NextImage();
  c.FirstMusic();
  c.NextMusic();
  EXPECT_EQ(c.ImageCount(), 0);
  EXPECT_EQ(c.CurImage(), 0);
  EXPECT_EQ(c.MusicCount(), 0);
  EXPECT_TRUE(c.MusicTempFile().empty());
  TStoredThumbnail thumb;
  EXPECT_FALSE(c.ReadThumbnail(0, thumb));

  // An open that fails after a good one leaves the earlier count.
  Build(2);
  cat->OpenImages(false);
  cat->OpenThumbs();
  // The offset stays right and the file is missing, so both opens below fail.
  cat->UsePackage({dir.File("missing.exe"), cat->Package().StartOffset});
  cat->OpenThumbs();
  cat->OpenImages(false);
  EXPECT_EQ(cat->ImageCount(), 2);
  // LoadImage needs just the order kept from the good open, so it still names record 1.
  EXPECT_EQ(cat->LoadImage(1), 1);
  EXPECT_FALSE(cat->ReadThumbnail(1, thumb));  // the cursor is closed: nothing is read
}

}  // namespace
}  // namespace qv
