// The facts of real camera photos, checked against values read off the files with
// exiv2 and exiftool: EXIF tags, the Canon maker-note entry (also where editing software
// moved the note or changed its byte order), JPEG comments and the capture date.
#include <gtest/gtest.h>

#include "app/caption_template.h"
#include "app/kestrin_utils.h"
#include "base/date_time.h"
#include "picture/picture_fixtures.h"
#include "picture/picture_metadata.h"
#include "picture/picture_reader.h"

namespace qv {
namespace {

using test::ReadTestFile;

struct TCameraCase {
  const char* File;
  int Width, Height;  // upright
  bool Exif;
  const char *Make, *Model, *Software;  // after TrimExifText
  double ExposureTime, FNumber;
  int ExposureProgram, ISO;
  double Bias, MaxAperture;  // MaxAperture as the stored APEX value
  bool HasMaxAperture;
  int Metering, Flash;
  double FocalLength;
  const char* DateTimeOriginal;  // after TrimExifText
  int Tag1Count;                 // -1: no maker-note entry 1
  int Tag1Value16;
  int Bits, Samples;
};

// clang-format off
const TCameraCase kCameras[] = {
    // Big-endian EXIF and maker note, EXIF ISO present, entry 1 at the 32-value boundary.
    {"canon_eos_1d_32values.jpg", 50, 33, true, "Canon", "Canon EOS-1D", "", 1.0 / 500, 2.8, 1, 400, 0, 0, false, 5, 0, 400, "2002:01:19 16:47:42", 32, 32767, 8, 3},
    // No EXIF ISO: the maker note's value 16 (16 = ISO 50) is the only ISO source.
    {"canon_ixus_v3.jpg", 614, 460, true, "Canon", "Canon DIGITAL IXUS v3", "", 0.6, 2.8, 0, 0, 0, 0, false, 0, 0, 173.0 / 32, "2002:11:23 21:24:23", 46, 16, 8, 3},
    // Orientation 8 (stale, but honoured) and a maker note moved by editing software:
    // its Canon footer gives the original position.
    {"canon_powershot_a85_orient8_stale.jpg", 2272, 1704, true, "Canon", "Canon PowerShot A85", "", 1.0 / 160, 6.3, 0, 0, 0, 95.0 / 32, true, 2, 16, 173.0 / 32, "2005:01:31 05:51:17", 46, 16, 8, 3},
    // EXIF rewritten big-endian with the maker note left little-endian, offsets stale.
    {"canon_powershot_s330_comment.jpg", 800, 600, true, "Canon", "Canon PowerShot S330", "QuickTime 6.0.2", 0.1, 4.7, 0, 0, 0, 187820.0 / 65536, true, 5, 16, 518.0 / 32, "2002:11:16 15:27:01", 43, 16, 8, 3},
    // Old maker note with a short camera-settings array.
    {"canon_digital_ixus_19values.jpg", 640, 480, true, "Canon", "Canon DIGITAL IXUS", "", 1.0 / 350, 4, 0, 0, 0, 194698.0 / 65536, true, 2, 0, 346.0 / 32, "2001:06:09 15:17:32", 19, -1, 8, 3},
    {"canon_eos_5d_mark_iii_22mp.jpg", 5760, 3840, true, "Canon", "Canon EOS 5D Mark III", "Adobe Photoshop CC 2017 (Macintosh)", 1.0 / 200, 2.8, 3, 1000, -1.0 / 3, 3, true, 5, 16, 35, "2016:01:12 15:33:28", -1, -1, 8, 3},
    // Orientation 6; a maker note of an unknown layout whose entry 1 is text.
    {"samsung_gt-i9000_orient6.jpg", 480, 640, true, "SAMSUNG            ", "GT-I9000", "fw 05.15 prm 07.53 ", 1024.0 / 13776, 2702.0 / 1024, 2, 100, 0, 2.81, true, 2, 32, 3.79, "2011:04:02 18:30:10", -1, -1, 8, 3},
    // Rationals beyond 2^31 and an ISO tag holding 0.
    {"fujifilm_finepix_s2pro_iso0.jpg", 600, 400, true, "FUJIFILM", "FinePixS2Pro", "Adobe Photoshop 7.0", 167772160.0 / 2282946560, 335872000.0 / 1677721600, 4, 0, -1660944385.0 / 1677721600, 0, false, 5, 0, 4027187200.0 / 1677721600, "2002:08:24 13:59:08", -1, -1, 8, 3},
    {"olympus_c750uz_progressive_blankcomment.jpg", 250, 250, true, "OLYMPUS OPTICAL CO.,LTD", "C750UZ", "GIMP 2.10.30", 1.0 / 30, 4, 5, 200, 0, 3, true, 5, 25, 6.3, "0000:00:00 00:00:00", -1, -1, 8, 3},
    // EXIF without camera tags; CMYK.
    {"cmyk_adobe.jpg", 100, 100, true, "", "", "Adobe Photoshop CS Macintosh", 0, 0, 0, 0, 0, 0, false, 0, 0, 0, "", -1, -1, 8, 4},
    // No EXIF block at all.
    {"casio_qv-7000sx_noexif.jpg", 320, 240, false, "", "", "", 0, 0, 0, 0, 0, 0, false, 0, 0, 0, "", -1, -1, 8, 3},
    {"gimp_noexif_progressive_comment.jpg", 100, 100, false, "", "", "", 0, 0, 0, 0, 0, 0, false, 0, 0, 0, "", -1, -1, 8, 3},
};
// clang-format on

TEST(PictureFacts, CameraPhotosGiveTheirExifAndMakerNoteValues) {
  for (const TCameraCase& c : kCameras) {
    SCOPED_TRACE(c.File);
    // A small decode: the facts must not depend on it.
    TPicture p = ReadPicture(ReadTestFile(c.File), QSize(320, 320));
    const TPictureFacts& f = p.Facts;
    ASSERT_TRUE(f.Decoded);
    EXPECT_EQ(f.Format, "jpeg");
    EXPECT_EQ(f.Width, c.Width);
    EXPECT_EQ(f.Height, c.Height);
    EXPECT_EQ(f.ExifPresent, c.Exif);
    EXPECT_EQ(TrimExifText(f.Make), c.Make);
    EXPECT_EQ(TrimExifText(f.Model), c.Model);
    EXPECT_EQ(TrimExifText(f.Software), c.Software);
    EXPECT_DOUBLE_EQ(f.ExposureTime, c.ExposureTime);
    EXPECT_DOUBLE_EQ(f.FNumber, c.FNumber);
    EXPECT_EQ(f.ExposureProgram, c.ExposureProgram);
    EXPECT_EQ(f.ISO, c.ISO);
    EXPECT_DOUBLE_EQ(f.ExposureBiasValue, c.Bias);
    EXPECT_DOUBLE_EQ(f.MaxApertureValue, c.MaxAperture);
    EXPECT_EQ(f.HasMaxApertureValue, c.HasMaxAperture);
    EXPECT_EQ(f.MeteringMode, c.Metering);
    EXPECT_EQ(f.Flash, c.Flash);
    EXPECT_DOUBLE_EQ(f.FocalLength, c.FocalLength);
    EXPECT_EQ(TrimExifText(f.DateTimeOriginal), c.DateTimeOriginal);
    EXPECT_EQ(f.MakerNoteTag1Exists, c.Tag1Count >= 0);
    if (c.Tag1Count >= 0) {
      EXPECT_EQ(int(f.MakerNoteTag1.size()), c.Tag1Count);
      // Canon's entry 1 starts with its own length in bytes.
      if (!f.MakerNoteTag1.empty()) {
        EXPECT_EQ(f.MakerNoteTag1[0], 2 * c.Tag1Count);
      }
      if (c.Tag1Value16 >= 0 && f.MakerNoteTag1.size() > 16) {
        EXPECT_EQ(f.MakerNoteTag1[16], c.Tag1Value16);
      }
    }
    EXPECT_EQ(f.BitsPerSample, c.Bits);
    EXPECT_EQ(f.SamplesPerPixel, c.Samples);
  }
}

// The maximum aperture as the caption ("($N)") and the information panel's grid (row 8)
// show it: a photo without the tag leaves it empty, one with it shows the F-number.
TEST(PictureFacts, MaximumApertureIsShownOnlyWhenThePhotoHasTheTag) {
  const struct {
    const char* File;
    const char* Text;
  } cases[] = {
      {"canon_eos_1d_32values.jpg", ""},             // exposure time, no MaxApertureValue
      {"fujifilm_finepix_s2pro_iso0.jpg", ""},       // likewise
      {"canon_eos_5d_mark_iii_22mp.jpg", "F 2.83"},  // APEX 3
      {"samsung_gt-i9000_orient6.jpg", "F 2.65"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TPictureFacts f = ReadPicture(ReadTestFile(c.File), QSize(64, 64)).Facts;
    ASSERT_GT(f.ExposureTime, 0);
    EXPECT_EQ(ExpandCaption("($N)", f, "", 0, 0), c.Text);
    EXPECT_EQ(ExifGridValues(f)[8], c.Text);
  }
}

TEST(PictureFacts, CaptureDateBecomesADateTimeValue) {
  TPicture p = ReadPicture(ReadTestFile("canon_eos_1d_32values.jpg"), QSize(64, 64));
  EXPECT_EQ(p.Facts.ExifDateTime, *EncodeDateTime({2002, 1, 19, 16, 47, 42, 0}));
  TPicture zeros = ReadPicture(ReadTestFile("olympus_c750uz_progressive_blankcomment.jpg"));
  EXPECT_EQ(zeros.Facts.ExifDateTime, 0);
}

TEST(PictureFacts, FirstJpegCommentIsKeptByteForByte) {
  const struct {
    const char* File;
    bool Has;
    std::string Comment;
  } cases[] = {
      {"canon_powershot_s330_comment.jpg", true, "AppleMark\n"},
      {"gimp_noexif_progressive_comment.jpg", true, "Created with GIMP"},
      {"trust_powercam_comment_nul.jpg", true, std::string("Trust Corp.  \0\0\0", 16)},
      {"olympus_c750uz_progressive_blankcomment.jpg", true, std::string(117, ' ') + '\0'},
      {"canon_ixus_v3.jpg", false, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.File);
    TPicture p = ReadPicture(ReadTestFile(c.File), QSize(64, 64));
    EXPECT_EQ(p.Facts.HasComment, c.Has);
    EXPECT_EQ(p.Facts.Comment, c.Comment);
  }
}

// An empty first comment segment is still the first one: a later one is never used.
// Comment bytes are code page 936 text.
TEST(PictureFacts, CommentSegmentsBeyondTheFirstAreIgnored) {
  const TBytes photo = ReadTestFile("casio_qv-7000sx_noexif.jpg");
  auto withComments = [&](std::vector<TBytes> segments) {
    TBytes out(photo.begin(), photo.begin() + 2);
    for (const TBytes& s : segments) {
      out.insert(out.end(), {0xFF, 0xFE, uint8_t((s.size() + 2) >> 8), uint8_t(s.size() + 2)});
      out.insert(out.end(), s.begin(), s.end());
    }
    out.insert(out.end(), photo.begin() + 2, photo.end());
    return out;
  };
  TPicture empty = ReadPicture(withComments({{}, {'s', 'e', 'c', 'o', 'n', 'd'}}));
  EXPECT_TRUE(empty.Facts.HasComment);
  EXPECT_EQ(empty.Facts.Comment, "");

  TPicture gbk = ReadPicture(withComments({{0xC4, 0xE3, 0xBA, 0xC3}, {'x'}}));  // "你好"
  EXPECT_EQ(gbk.Facts.Comment, "你好");
  EXPECT_EQ(gbk.Image.size(), QSize(320, 240));
}

}  // namespace
}  // namespace qv
