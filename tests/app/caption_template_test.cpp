/*
 * Checks the caption and EXIF texts made from picture facts. The facts come from small builders,
 * Camera with full EXIF data and NoExif with none, and a test changes a copy of them to reach one
 * case. The first test expands whole templates through ExpandCaption; the others look at single
 * values from ComputeCaptionValues, the grid rows and the rewriting of dates. The tables run in
 * loops, so a failure prints the case's name or input.
 */
#include "app/caption_template.h"

#include <gtest/gtest.h>

#include <string>

#include "base/date_time.h"

namespace qv {
namespace {

using namespace std::string_literals;

double DT(int y, int mo, int d, int h, int mi, int s) {
  return EncodeDateTime({y, mo, d, h, mi, s, 0}).value();
}

// The comment has blanks at both ends and text shaped like a placeholder, so one value serves the
// tests of trimming and of not expanding it. ExifPresent keeps its default.
TPictureFacts NoExif() {
  TPictureFacts f;
  f.Width = 640;
  f.Height = 480;
  f.HasComment = true;
  f.Comment = " \t($A) note\r\n";
  return f;
}

// A typical camera picture: every tag the caption reads is present.
TPictureFacts Camera() {
  TPictureFacts f;
  f.Width = 3456;
  f.Height = 2304;
  f.ExifPresent = true;
  // The s suffix keeps the NUL bytes, at which a plain C string would end. The trailing ones must
  // vanish, and the one inside Model must come out as a space: "Canon EOS 350D DIGITAL".
  f.Make = "Canon\0\0\0"s;
  f.Model = "Canon EOS 350D\0DIGITAL\0"s;
  f.Software = "Firmware 1.0.3";
  f.ExposureTime = 0.004;
  f.FNumber = 5.6;
  f.ExposureProgram = 2;
  f.ISO = 400;
  f.ExposureBiasValue = -1.0 / 3;
  // An APEX value: 2^(3.625 / 2) is about 3.51, the expected "F 3.51".
  f.MaxApertureValue = 3.625;
  f.HasMaxApertureValue = true;
  f.MeteringMode = 5;
  f.Flash = 16;
  f.FocalLength = 18;
  f.DateTimeOriginal = "2006:05:14 09:07:33\0"s;
  return f;
}

// Make "Canon Inc.", ISO tag 0, maker-note entry 1 of count values with v at index 16.
TPictureFacts CanonNoIso(size_t count, uint16_t v) {
  TPictureFacts f = Camera();
  f.Make = "Canon Inc.";
  f.ISO = 0;
  f.MakerNoteTag1Exists = true;
  f.MakerNoteTag1.assign(count, 0);
  // Index 16 exists from 17 values on; with fewer, v is dropped instead of written past the end.
  if (count > 16) f.MakerNoteTag1[16] = v;
  return f;
}

TPictureFacts With(TPictureFacts f, void (*change)(TPictureFacts&)) {
  change(f);
  return f;
}

// One expansion: the inputs of ExpandCaption and the text it must return. A date of 0 stands for
// no date and gives empty parts.
struct Case {
  const char* name;
  std::string tmpl;
  TPictureFacts facts;
  std::string fileName;
  double fileDate, exifDate;
  std::string expected;
};

// The brackets and bars keep each value's place visible, so an empty one shows which text is
// missing.
const std::string kAllCamera = "[($E)|($F)|($G)|($J)|($K)|($L)|($M)|($N)|($O)|($P)|($Q)|($R)|($S)]";

TEST(ExpandCaption, Cases) {
  // The file date and the EXIF date differ, so a mix-up of ($D1) and ($H1) would show in the
  // result.
  const double may14 = DT(2006, 5, 14, 9, 7, 33);
  const double jul8 = DT(2006, 7, 8, 9, 5, 3);
  const std::string photo = "D:\\Fotos\\IMG_0012.JPG";
  const Case cases[] = {
      {"no placeholders, line breaks kept", "Hello\r\n世界 ($Z) ($C4)\n", Camera(), photo, jul8,
       may14, "Hello\r\n世界 ($Z) ($C4)\n"},
      {"the IMG_0012 example", "($C2)  ($H1)", Camera(), photo, 0, may14,
       "IMG_0012  2006-05-14 09:07"},
      {"lower-case folder", "($c3)", Camera(), photo, 0, 0, "D:\\Fotos\\"},
      {"mixed case everywhere", "($a)x($B) ($c1) ($d2) ($h5) [($i)]", NoExif(), photo, jul8, may14,
       "640x480 IMG_0012.JPG 2006 09 [($A) note]"},
      {"every camera text", kAllCamera, Camera(), photo, 0, 0,
       "[Canon|Canon EOS 350D DIGITAL|Firmware 1.0.3|1/250 秒|普通|-0.33 EV|F 5.6|F 3.51|ISO400|"
       "闪光灯未闪[关闭]|18 mm||多区段]"},
      {"no EXIF: camera texts vanish, the rest expands",
       kAllCamera + " ($A)x($B) ($C1) ($D1) ($H2) ($I)", NoExif(), photo, jul8, may14,
       "[||||||||||||] 640x480 IMG_0012.JPG 2006-07-08 09:05 2006 ($A) note"},
      {"file date parts", "($D1)|($D2)|($D3)|($D4)|($D5)|($D6)|($D7)", NoExif(), photo, jul8, 0,
       "2006-07-08 09:05|2006|07|08|09|05|03"},
      {"dates of 0 give empty parts",
       "[($D1)($D2)($D3)($D4)($D5)($D6)($D7)($H1)($H2)($H3)($H4)($H5)($H6)($H7)]", Camera(), photo,
       0, 0, "[]"},
      {"exposure time without MaxApertureValue leaves it empty", "($N)",
       With(Camera(),
            [](TPictureFacts& f) {
              f.MaxApertureValue = 0;
              f.HasMaxApertureValue = false;
            }),
       photo, 0, 0, ""},
      {"no exposure time: no bias, aperture or flash-0 text", "[($J)|($L)|($N)|($P)]",
       With(Camera(),
            [](TPictureFacts& f) {
              // MaxApertureValue keeps its 3.625, so the empty ($N) comes from the missing
              // exposure time.
              f.ExposureTime = 0;
              f.ExposureBiasValue = 1;
              f.Flash = 0;
            }),
       photo, 0, 0, "[|||]"},
      {"missing bias with an exposure time reads 0 EV", "($L)",
       With(Camera(), [](TPictureFacts& f) { f.ExposureBiasValue = 0; }), photo, 0, 0, "0 EV"},
      {"Canon maker-note ISO, 45 values", "($O)", CanonNoIso(45, 17), photo, 0, 0, "100"},
      {"Canon maker-note ISO, exactly 33 values", "($O)", CanonNoIso(33, 15), photo, 0, 0, "自动"},
      {"Canon maker-note ISO, 32 values", "[($O)]", CanonNoIso(32, 17), photo, 0, 0, "[]"},
      {"Canon maker-note ISO, 30 values", "[($O)]", CanonNoIso(30, 17), photo, 0, 0, "[]"},
      {"Canon maker-note ISO, unknown value", "[($O)]", CanonNoIso(45, 20), photo, 0, 0, "[]"},
      {"maker-note ISO only for Canon", "[($O)]",
       With(CanonNoIso(45, 17), [](TPictureFacts& f) { f.Make = "NIKON"; }), photo, 0, 0, "[]"},
      {"comment trimmed and never expanded", "<($I)>", NoExif(), photo, 0, 0, "<($A) note>"},
      {"comment of blanks only", "<($I)>",
       With(NoExif(), [](TPictureFacts& f) { f.Comment = " \r\n"; }), photo, 0, 0, "<>"},
      {"($R) is removed", "a($R)b($r)c", Camera(), photo, 0, 0, "abc"},
      {"name without folder", "[($C1)|($C2)|($C3)]", Camera(), "IMG_0012.JPG", 0, 0,
       "[IMG_0012.JPG|IMG_0012|]"},
      {"a value holding a later placeholder is expanded there", "($C3)", Camera(),
       "D:\\($E)\\x.jpg", 0, 0, "D:\\Canon\\"},
      {"a value is not searched again by its own step", "($C1)", Camera(), "a($C1)b", 0, 0,
       "a($C1)b"},
      {"blank picture after a failed load", "($A)x($B)", TPictureFacts{}, photo, 0, 0, "1x1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandCaption(c.tmpl, c.facts, c.fileName, c.fileDate, c.exifDate), c.expected)
        << c.name;
}

// In these cases times up to 1 second become 1/n with n rounded: 1 / 0.3 = 3.33 gives 1/3. Longer
// ones are written as decimals, and zero or less gives no text.
TEST(CaptionValues, ExposureTimeTexts) {
  struct {
    double t;
    const char* text;
  } cases[] = {
      {0.004, "1/250 秒"},
      {0.3, "1/3 秒"},
      {1, "1/1 秒"},
      {2.5, "2.5 秒"},
      {1.0 / 6, "1/6 秒"},
      {30, "30 秒"},
      {0.4, "1/2 秒"},  // 1/0.4 = 2.5: halves go to even
      {0, ""},
      {-1, ""},
  };
  for (const auto& c : cases) {
    TPictureFacts f = Camera();
    f.ExposureTime = c.t;
    EXPECT_EQ(ComputeCaptionValues(f, false).ExposureTime, c.text) << c.t;
  }
}

// One number is fed to both tables at once, so a row lists two texts for it: 6 is known to both, 7
// only to the program table. A code without an entry gives an empty text.
TEST(CaptionValues, CodeTables) {
  struct {
    int value;
    const char* program;
    const char* metering;
  } cases[] = {{0, "", ""},     {1, "手动", "平均"}, {6, "运动(高速)", "部分"},
               {7, "竖向", ""}, {8, "横向", ""},     {9, "", ""},
               {255, "", ""}};
  for (const auto& c : cases) {
    TPictureFacts f = Camera();
    f.ExposureProgram = c.value;
    f.MeteringMode = c.value;
    TCaptionValues v = ComputeCaptionValues(f, false);
    EXPECT_EQ(v.ExposureProgram, c.program) << c.value;
    EXPECT_EQ(v.MeteringMode, c.metering) << c.value;
  }
  // Code 0 has a text only beside an exposure time, while code 1 has one without it; 7 has no text
  // even with one.
  struct {
    int flash;
    double exposure;
    const char* text;
  } flashes[] = {{0, 0.01, "闪光灯未闪"},
                 {0, 0, ""},
                 {1, 0, "闪光灯闪了"},
                 {9, 0.01, "闪光灯闪了[自动]"},
                 {15, 0.01, "闪光灯闪了[强制闪光模式]"},
                 {24, 0.01, "闪光灯未闪[自动]"},
                 {25, 0.01, "闪光灯闪了[自动]"},
                 {31, 0.01, "闪光灯闪了[自动]"},
                 {73, 0.01, "闪光灯闪了[消除红眼]"},
                 {89, 0.01, "闪光灯闪了[自动，消除红眼]"},
                 {7, 0.01, ""}};
  for (const auto& c : flashes) {
    TPictureFacts f = Camera();
    f.Flash = c.flash;
    f.ExposureTime = c.exposure;
    EXPECT_EQ(ComputeCaptionValues(f, false).Flash, c.text) << c.flash << " " << c.exposure;
  }
}

TEST(CaptionValues, CommentOnlyWhenAsked) {
  EXPECT_EQ(ComputeCaptionValues(NoExif(), false).Comment, "");
  EXPECT_EQ(ComputeCaptionValues(NoExif(), true).Comment, "($A) note");
  // Comment still holds its text here, so the empty result comes from HasComment alone.
  TPictureFacts empty = NoExif();
  empty.HasComment = false;
  EXPECT_EQ(ComputeCaptionValues(empty, true).Comment, "");
}

// The row order matters to callers that index it: the capture date sits at 3 and the ISO at 9,
// written "ISO 400" where the caption has "ISO400".
TEST(ExifGrid, SharesCaptionTextsButSpacesIso) {
  auto rows = ExifGridValues(Camera());
  const char* expected[kExifGridRows] = {"Canon",
                                         "Canon EOS 350D DIGITAL",
                                         "Firmware 1.0.3",
                                         "2006-05-14 09:07:33",
                                         "1/250 秒",
                                         "普通",
                                         "-0.33 EV",
                                         "F 5.6",
                                         "F 3.51",
                                         "ISO 400",
                                         "闪光灯未闪[关闭]",
                                         "18 mm",
                                         "多区段"};
  for (int i = 0; i < kExifGridRows; ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;

  // The Canon maker-note ISO reads the same in the grid and the caption.
  EXPECT_EQ(ExifGridValues(CanonNoIso(45, 18))[9], "200");
  EXPECT_EQ(ExpandCaption("($O)", CanonNoIso(45, 18), "", 0, 0), "200");

  for (const std::string& row : ExifGridValues(NoExif())) EXPECT_EQ(row, "");
}

// A date that is rewritten gets dashes for its first two colons and keeps those of the time. The
// limit of 27 counts characters, not bytes: the row with 星期日 has 23 characters but 29 bytes in
// UTF-8 and is kept whole.
TEST(ExifGrid, CaptureDateRewrite) {
  struct {
    std::string in, out;
  } cases[] = {
      {"2006:05:14 09:07:33", "2006-05-14 09:07:33"},
      {"2006:05:14", "2006:05:14"},  // too short: unchanged
      {"2006-05-14 09:07:33", "2006-05-14 09:07:33"},
      {"14.05.2006 09:07:33", "14.05.2006 09:07:33"},                     // fifth character not ':'
      {"2006:05:14 09:07:33 +08:00:00X", "2006-05-14 09:07:33 +08:00:"},  // 27 characters kept
      {"2006:05:14 09:07:33 星期日", "2006-05-14 09:07:33 星期日"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExifGridDateText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qv
