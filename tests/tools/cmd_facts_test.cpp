// quorvex-pack facts and caption over real photos: one JSON line per picture, the
// caption the slideshow would draw, and files that cannot be read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/run_pack.h"

namespace qv {
namespace {

using nlohmann::json;

// The facts command repeats the path it was given, so tests compare its "file" value with this
// same string.
std::string Picture(const char* name) {
  return std::string(QV_TEST_DATA) + "/pictures/" + name;
}

// Each line must be a whole JSON value, or parse throws and the test fails. Empty output gives an
// empty list, and the final newline adds no extra entry.
std::vector<json> JsonLines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

TEST(FactsCommand, PrintsOneJsonObjectPerPicture) {
  auto r = test::RunPack(
      {"facts", Picture("canon_powershot_s330_comment.jpg"), Picture("tiff_g4_orientation6.tif")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Results keep the order of the arguments, which is what lets the test take the JPEG as lines[0]
  // and the TIFF as lines[1].
  std::vector<json> lines = JsonLines(r.Out);
  ASSERT_EQ(lines.size(), 2u);

  const json& canon = lines[0];
  EXPECT_EQ(canon["file"], Picture("canon_powershot_s330_comment.jpg"));
  EXPECT_EQ(canon["format"], "jpeg");
  EXPECT_EQ(canon["width"], 800);
  EXPECT_EQ(canon["height"], 600);
  EXPECT_EQ(canon["exif"], true);
  EXPECT_EQ(canon["make"], "Canon");  // NUL padding trimmed
  EXPECT_EQ(canon["model"], "Canon PowerShot S330");
  EXPECT_EQ(canon["software"], "QuickTime 6.0.2");
  // Exposure values are fractions turned into doubles, so the comparison allows for rounding in
  // the last bits.
  EXPECT_DOUBLE_EQ(canon["exposureTime"].get<double>(), 0.1);
  EXPECT_DOUBLE_EQ(canon["fNumber"].get<double>(), 4.7);
  // The photo has no ISO in its EXIF data, and facts reports that as 0 without deriving one. The
  // maker note's item 16 is printed raw below; caption is the command that turns it into ISO 50.
  EXPECT_EQ(canon["iso"], 0);
  EXPECT_DOUBLE_EQ(canon["focalLength"].get<double>(), 16.1875);
  EXPECT_EQ(canon["flash"], 16);
  EXPECT_EQ(canon["dateTimeOriginal"], "2002:11:16 15:27:01");
  ASSERT_TRUE(canon["makerNoteTag1"].is_array());
  EXPECT_EQ(canon["makerNoteTag1"].size(), 43u);
  EXPECT_EQ(canon["makerNoteTag1"][16], 16);
  // The line break is kept here, whereas the caption test expects the same comment without it.
  EXPECT_EQ(canon["comment"], "AppleMark\n");
  EXPECT_EQ(canon["bitsPerSample"], 8);
  EXPECT_EQ(canon["samplesPerPixel"], 3);

  const json& tiff = lines[1];
  EXPECT_EQ(tiff["format"], "tiff");
  EXPECT_EQ(tiff["width"], 590);  // turned upright
  EXPECT_EQ(tiff["height"], 88);
  EXPECT_EQ(tiff["exif"], false);
  // Indexing a const json needs the key to exist, so facts that a picture lacks must be printed as
  // null and not left out.
  EXPECT_TRUE(tiff["makerNoteTag1"].is_null());
  EXPECT_TRUE(tiff["comment"].is_null());
  EXPECT_EQ(tiff["bitsPerSample"], 1);
}

TEST(FactsCommand, ReportsUnreadableFilesAfterTheOthers) {
  // The two unreadable files come first on purpose: the GIF after them must still be printed,
  // while the status turns to 1 and both names appear on standard error.
  auto r = test::RunPack({"facts", Picture("no_such_file.jpg"), Picture("emf_drawing.emf"),
                          Picture("gif_still_hopper.gif")});
  EXPECT_EQ(r.Status, 1);
  std::vector<json> lines = JsonLines(r.Out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["format"], "gif");
  EXPECT_NE(r.Err.find("no_such_file.jpg"), std::string::npos);
  EXPECT_NE(r.Err.find("emf_drawing.emf"), std::string::npos);

  // No picture at all is a usage error.
  EXPECT_EQ(test::RunPack({"facts"}).Status, 2);
}

TEST(CaptionCommand, ExpandsTheTemplateForEachPicture) {
  // The square brackets are plain text around ($I), so a picture without a comment shows as [].
  // The second photo is stored on its side, and its size is given upright as 480x640.
  auto r = test::RunPack({"caption", "--template", "($C1) ($A)x($B) ($E) ($O) ($H1) [($I)]",
                          Picture("canon_powershot_s330_comment.jpg"),
                          Picture("samsung_gt-i9000_orient6.jpg")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The S330 has no EXIF ISO: its maker note's value 16 (16) reads as ISO 50.
  EXPECT_EQ(
      r.Out,
      "canon_powershot_s330_comment.jpg 800x600 Canon 50 2002-11-16 15:27 [AppleMark]\n"
      "samsung_gt-i9000_orient6.jpg 480x640 SAMSUNG             ISO100 2011-04-02 18:30 []\n");

  // Leaving out --template gives 2; a picture that can't be read gives 1.
  EXPECT_EQ(test::RunPack({"caption", Picture("gif_still_hopper.gif")}).Status, 2);
  EXPECT_EQ(test::RunPack({"caption", "--template", "x", Picture("no_such_file.jpg")}).Status, 1);
}

}  // namespace
}  // namespace qv
