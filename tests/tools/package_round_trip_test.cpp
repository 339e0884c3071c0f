// A show made by the real builder, read back the way the player reads it: the settings
// through LoadSettings, the media through the catalogue. Builder and player share one
// package schema; this keeps them from drifting apart unnoticed. It also holds the
// builder to the picture facts' capture date for every bundled photo.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/catalogue.h"
#include "app/package_schema.h"
#include "app/startup.h"
#include "base/date_time.h"
#include "base/file_util.h"
#include "picture/picture_format.h"
#include "picture/picture_reader.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"
#include "tools/show_builder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
const std::string kData = QV_TEST_DATA;

struct TInput {
  std::string Path;
  TBytes Bytes;
  TPicture Picture;  // decoded at thumbnail size, with its facts
};

TEST(PackageRoundTrip, BuilderOutputReadsBackThroughTheCatalogue) {
  test::TTempDir dir;
  const std::string in = dir.File("in");
  fs::create_directories(in);
  // Every bundled picture; the builder keeps those it can decode.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kData + "/pictures"))
    if (e.path().extension() != ".md") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end(), project::NaturalLess);
  std::vector<TInput> pictures;
  for (const std::string& n : names) {
    fs::copy_file(kData + "/pictures/" + n, in + "/" + n);
    TInput p{in + "/" + n, ReadWholeFile(in + "/" + n), {}};
    if (DetectPictureFormat(p.Bytes.data(), p.Bytes.size()).empty()) continue;
    p.Picture = ReadPicture(p.Bytes, QSize(160, 120));
    if (p.Picture.Facts.Decoded) pictures.push_back(std::move(p));
  }
  ASSERT_GE(pictures.size(), 20u);
  fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/zz track.mp3");
  const TBytes track = ReadWholeFile(in + "/zz track.mp3");
  const std::string player = dir.File("player");
  test::WriteFileBytes(player, TBytes(4096, 0x90));

  const std::string show = dir.File("show");
  auto r = test::RunPack({"build", "--out", show, "--player", player, "--strip-paths", "--set",
                          "SS_DelayTime=7", "--set", "SS_Caption=Round trip", "--compress", in});
  ASSERT_EQ(r.Status, 0) << r.Err;

  TStartupState startup = ReadStartupState(show);
  ASSERT_EQ(startup.StartOffset, 4096);
  std::optional<TLoadedSettings> settings = LoadSettings(show, startup.StartOffset);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->Settings.SS_DelayTime, 7);
  EXPECT_EQ(settings->Settings.SS_Caption, "Round trip");
  EXPECT_TRUE(ReadPicture(settings->Thumbnail).Facts.Decoded) << "start page picture";

  TMediaCatalogue cat;
  cat.SetStartup(startup);
  cat.UseSettings(&settings->Settings);
  cat.SetWaveOutAvailable([] { return true; });
  cat.OpenImages(false);
  ASSERT_EQ(cat.ImageCount(), int32_t(pictures.size()));
  TImageRecordReader reader(cat.Package());
  TStoredImage stored;
  for (int32_t i = 0; i < cat.ImageCount(); ++i) {
    const TInput& want = pictures[size_t(i)];
    SCOPED_TRACE(want.Path);
    ASSERT_TRUE(reader.Read(cat.LoadImage(i), stored));
    struct stat st;
    ASSERT_EQ(::stat(want.Path.c_str(), &st), 0);
    EXPECT_EQ(stored.Facts.FileName, fs::path(want.Path).filename().string());
    EXPECT_EQ(stored.Facts.FileSize, int64_t(want.Bytes.size()));
    EXPECT_NEAR(stored.Facts.FileDateTime, UnixToDateTime(st.st_mtime), 1e-8);
    // One capture-date parser: the stored value is the facts' value, photo for photo.
    EXPECT_EQ(stored.Facts.ExifDateTime, want.Picture.Facts.ExifDateTime);
    EXPECT_EQ(stored.Data, want.Bytes);
  }
  EXPECT_GT(std::count_if(pictures.begin(), pictures.end(),
                          [](const TInput& p) { return p.Picture.Facts.ExifDateTime > 0; }),
            5)
      << "the photos with a capture date take part";

  // The first picture's facts survive the trip.
  ASSERT_TRUE(reader.Read(cat.LoadImage(0), stored));
  TPictureFacts first = ReadPicture(stored.Data).Facts;
  TPictureFacts orig = ReadPicture(pictures[0].Bytes).Facts;
  EXPECT_EQ(first.Format, orig.Format);
  EXPECT_EQ(first.Width, orig.Width);
  EXPECT_EQ(first.Height, orig.Height);
  EXPECT_EQ(first.DateTimeOriginal, orig.DateTimeOriginal);

  // Thumbnails: one per image, in image order, with its size, type and a picture.
  cat.OpenThumbs();
  int32_t n = 0;
  for (TStoredThumbnail t; cat.ReadThumbnail(n, t); ++n) {
    ASSERT_LT(n, cat.ImageCount());
    const TInput& want = pictures[size_t(n)];
    SCOPED_TRACE(want.Path);
    EXPECT_EQ(t.FileName, fs::path(want.Path).filename().string());
    EXPECT_EQ(t.Width, want.Picture.Facts.Width);
    EXPECT_EQ(t.Height, want.Picture.Facts.Height);
    EXPECT_EQ(t.FileSize, int64_t(want.Bytes.size()));
    std::string format = DetectPictureFormat(want.Bytes.data(), want.Bytes.size());
    EXPECT_EQ(t.ImageType, pack::ImageTypeCode(format, want.Path));
    TPicture small = ReadPicture(t.Data);
    EXPECT_TRUE(small.Facts.Decoded);
    EXPECT_LE(small.Facts.Width, 160);
    EXPECT_LE(small.Facts.Height, 120);
  }
  EXPECT_EQ(n, cat.ImageCount());

  // The track comes back whole, under the player's temporary name.
  cat.OpenMusic();
  ASSERT_EQ(cat.MusicCount(), 1);
  cat.FirstMusic();
  EXPECT_EQ(fs::path(cat.MusicTempFile()).filename(), "QXSLMusic.mp3");
  EXPECT_EQ(ReadWholeFile(cat.MusicTempFile()), track);
  cat.Close();
}

}  // namespace
}  // namespace qv
