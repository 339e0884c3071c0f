// The picture reader: every format of a show decodes from its content, pictures come out
// upright, fitted decodes stay within their box, and bad data gives the blank picture.
#include "picture/picture_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>

#include "base/date_time.h"
#include "picture/picture_fixtures.h"

namespace qv {
namespace {

using test::ReadTestFile;


// Width and Height are checked against both the decoded image and the facts. Samples counts the
// stored values per pixel: palette rows have 1, even the PNG whose palette carries transparency,
// and the CMYK JPEG has 4.
struct TFormatCase {
  const char* File;
  const char* Format;
  int Width, Height;  // upright
  int Bits, Samples;
};

// Sizes and layouts as the files' headers give them (exiftool / the sample list).
const TFormatCase kFormats[] = {
    {"png_rgba_basn6a08.png", "png", 32, 32, 8, 4},
    {"png_palette_trns_tbbn3p08.png", "png", 32, 32, 8, 1},
    {"gif_still_hopper.gif", "gif", 128, 128, 8, 1},
    {"gif_animated_wave.gif", "gif", 274, 121, 8, 1},
    {"bmp_8bit_palette_pal8.bmp", "bmp", 127, 64, 8, 1},
    {"bmp_8bit_rle8_hopper.bmp", "bmp", 128, 128, 8, 1},
    {"tiff_lzw_hopper.tif", "tiff", 128, 128, 8, 3},
    {"tiff_g4_orientation6.tif", "tiff", 590, 88, 1, 1},  // stored 88 x 590, turned upright
    {"pcx_8bit_palette_odd_stride.pcx", "pcx", 371, 150, 8, 1},
    {"tga_8bit_palette_raw.tga", "tga", 200, 32, 8, 1},
    {"psd_layered_hopper.psd", "psd", 128, 128, 8, 3},
    {"pgm_p5_hopper.pgm", "pgm", 128, 128, 8, 1},
    {"ppm_p3_ascii_gimp.ppm", "ppm", 32, 16, 8, 3},
    {"ico_multisize_pillow.ico", "ico", 256, 256, 8, 4},  // the largest of its 5 pictures
    {"cur_deerstalker.cur", "cur", 32, 32, 8, 4},
    {"wmf_drawing.wmf", "wmf", 83, 83, 16, 4},
    {"jp2_test_card_lossless.jp2", "jp2", 640, 480, 8, 3},
    {"webp_lossy_hopper.webp", "webp", 128, 128, 8, 3},
    {"webp_lossless_alpha_tux.webp", "webp", 386, 395, 8, 4},
    {"casio_qv-7000sx_noexif.jpg", "jpeg", 320, 240, 8, 3},
    {"cmyk_adobe.jpg", "jpeg", 100, 100, 8, 4},
};

TEST(PictureReader, DecodesEveryFormatFromItsContent) {
  for (const TFormatCase& c : kFormats) {
    SCOPED_TRACE(c.File);
    TBytes bytes = ReadTestFile(c.File);
    // An assertion that fails here ends the whole test, so an empty sample file is not reported as
    // a decoder fault and the rows after it do not run.
    ASSERT_FALSE(bytes.empty());
    // With no box given the decode is whole, so the image and the facts must agree on the size.
    TPicture p = ReadPicture(bytes);
    EXPECT_TRUE(p.Facts.Decoded);
    EXPECT_EQ(p.Facts.Format, c.Format);
    EXPECT_EQ(p.Image.width(), c.Width);
    EXPECT_EQ(p.Image.height(), c.Height);
    EXPECT_EQ(p.Facts.Width, c.Width);
    EXPECT_EQ(p.Facts.Height, c.Height);
    EXPECT_EQ(p.Facts.BitsPerSample, c.Bits);
    EXPECT_EQ(p.Facts.SamplesPerPixel, c.Samples);
  }
}

TEST(PictureReader, DecodesFormatsMadeInTheTest) {
  // A width of 16 gives rows of 2 bytes, 0x00 then 0xFF, so columns 0 to 7 differ from columns 8
  // to 15. MakeWbmp writes each dimension as a single byte, which in WBMP can hold at most 127.
  TBytes wbmp = test::MakeWbmp(16, 8);
  TPicture w = ReadPicture(wbmp);
  EXPECT_EQ(w.Facts.Format, "wbmp");
  EXPECT_EQ(w.Image.size(), QSize(16, 8));
  EXPECT_EQ(w.Facts.BitsPerSample, 1);
  EXPECT_NE(w.Image.pixel(0, 0), w.Image.pixel(15, 0));  // one half black, one white

  // Cutting out the jp2c payload removes the JP2 box structure, so the reader has to know the
  // codestream by its own first bytes and name it j2k. If no such box is found the helper returns
  // no bytes and the format check fails.
  TBytes j2k = test::J2kFromJp2(ReadTestFile("jp2_test_card_lossless.jp2"));
  TPicture j = ReadPicture(j2k);
  EXPECT_EQ(j.Facts.Format, "j2k");
  EXPECT_EQ(j.Image.size(), QSize(640, 480));
}

// The test card's red block marks the picture's top-left corner, the blue one its
// top-right corner.
void ExpectCardUpright(const QImage& image) {
  // The samples lie a tenth of the way in from each corner, inside blocks that cover a quarter of
  // each side. At 64 x 48 they are (6, 4) and (57, 4), while the blocks span x below 16 and x from
  // 48 up, with y below 12. The limits of 150 and 100 are far from the painted 220 and 30, which
  // leaves room for lossy coding.
  const int w = image.width(), h = image.height();
  QColor tl = image.pixelColor(w / 10, h / 10), tr = image.pixelColor(w - 1 - w / 10, h / 10);
  EXPECT_GT(tl.red(), 150);
  EXPECT_LT(tl.blue(), 100);
  EXPECT_GT(tr.blue(), 150);
  EXPECT_LT(tr.red(), 100);
}

TEST(PictureReader, DecodesHeifAndAvifWithTheirExif) {
  test::TTiffBuilder exif;
  exif.Ascii(0x10F, "Quorvex");
  exif.ExifAscii(0x9003, "2021:03:04 05:06:07");
  const TBytes block = exif.Build();
  struct {
    heif_compression_format Codec;
    const char* Format;
  } cases[] = {{heif_compression_HEVC, "heif"}, {heif_compression_AV1, "avif"}};
  // Counts the codecs that could be encoded: one is enough for the test to stand, and it is
  // skipped when there is none.
  int tested = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.Format);
    TBytes bytes = test::MakeHeif(c.Codec, 64, 48, block);
    if (bytes.empty()) continue;  // this libheif cannot encode it
    ++tested;
    TPicture p = ReadPicture(bytes);
    ASSERT_TRUE(p.Facts.Decoded);
    EXPECT_EQ(p.Facts.Format, c.Format);
    EXPECT_EQ(p.Image.size(), QSize(64, 48));
    ExpectCardUpright(p.Image);
    EXPECT_TRUE(p.Facts.ExifPresent);
    // The explicit lengths keep the terminating NUL that the builder stores: 7 letters plus 1
    // here, 19 characters plus 1 for the date. The facts hold the EXIF text untrimmed, so a plain
    // literal would not compare equal.
    EXPECT_EQ(p.Facts.Make, std::string("Quorvex\0", 8));
    EXPECT_EQ(p.Facts.DateTimeOriginal, std::string("2021:03:04 05:06:07\0", 20));

    // The width is the tighter side: 64 to 32 halves the picture, so 48 becomes 24. The facts
    // still give the width before fitting.
    TPicture fitted = ReadPicture(bytes, QSize(32, 32));
    EXPECT_EQ(fitted.Image.size(), QSize(32, 24));
    EXPECT_EQ(fitted.Facts.Width, 64);
  }
  if (tested == 0) GTEST_SKIP() << "libheif has no HEVC or AV1 encoder here";
}

// No camera RAW sample is available: a minimal DNG made here goes through LibRaw.
TEST(PictureReader, DevelopsCameraRawThroughLibRaw) {
  // The stored pixels are 64 x 48 in both cases; orientation 6 is a quarter turn, so width and
  // height change places.
  const struct {
    int Orientation;
    QSize Upright;
  } cases[] = {{1, QSize(64, 48)}, {6, QSize(48, 64)}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Orientation);
    TBytes dng = test::MakeDng(64, 48, c.Orientation);
    TPicture p = ReadPicture(dng);
    ASSERT_TRUE(p.Facts.Decoded);
    EXPECT_EQ(p.Facts.Format, "dng");
    EXPECT_EQ(p.Image.size(), c.Upright);
    EXPECT_EQ(QSize(p.Facts.Width, p.Facts.Height), c.Upright);
    EXPECT_TRUE(p.Facts.ExifPresent);
    EXPECT_EQ(p.Facts.ExifDateTime, *EncodeDateTime({2021, 3, 4, 5, 6, 7, 0}));
    // MakeDng draws the card in stored coordinates. Under orientation 6 the red block therefore
    // ends up in the top-right corner, and this check holds only for orientation 1.
    if (c.Orientation == 1) ExpectCardUpright(p.Image);

    // Only the bounds are checked, not an exact fitted size. The size in the facts must be the
    // upright one, just as for the whole decode.
    TPicture fitted = ReadPicture(dng, QSize(24, 24));
    ASSERT_TRUE(fitted.Facts.Decoded);
    EXPECT_LE(fitted.Image.width(), 24);
    EXPECT_LE(fitted.Image.height(), 24);
    EXPECT_EQ(QSize(fitted.Facts.Width, fitted.Facts.Height), c.Upright);
  }
}

// Orientation tags 1, 3, 6 and 8 written into the same photo: each decode must be the
// plain one turned the way the tag says.
TEST(PictureReader, TurnsJpegUprightByItsOrientationTag) {
  TBytes bytes = ReadTestFile("samsung_gt-i9000_orient6.jpg");
  // The sample carries orientation 6, so tag 1 is written first to get the stored picture as the
  // reference. The patch changes just the two value bytes of the tag and leaves the compressed
  // data alone, which is why pixels can be compared for equality below.
  ASSERT_TRUE(test::SetJpegOrientation(bytes, 1));
  const QImage plain = ReadPicture(bytes).Image;
  ASSERT_EQ(plain.size(), QSize(640, 480));
  const int W = plain.width(), H = plain.height();
  // W and H are the stored size, 640 x 480. For tag 6 the upright corner (479, 0) comes from (0,
  // 480 - 1 - 479) = (0, 0): the stored top-left corner moves to the top right. For tag 8 the same
  // stored corner is found at (0, 639), the bottom left.
  const struct {
    uint16_t Tag;
    QSize Size;
    // Where pixel (x, y) of the upright picture comes from in the stored one.
    QPoint (*From)(int x, int y, int W, int H);
  } cases[] = {
      {3, {640, 480}, [](int x, int y, int W, int H) { return QPoint(W - 1 - x, H - 1 - y); }},
      {6, {480, 640}, [](int x, int y, int W, int H) { return QPoint(y, H - 1 - x); }},
      {8, {480, 640}, [](int x, int y, int W, int H) { return QPoint(W - 1 - y, x); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Tag);
    ASSERT_TRUE(test::SetJpegOrientation(bytes, c.Tag));
    TPicture p = ReadPicture(bytes);
    ASSERT_EQ(p.Image.size(), c.Size);
    EXPECT_EQ(QSize(p.Facts.Width, p.Facts.Height), c.Size);
    // The points must lie inside both 640 x 480 and 480 x 640, so the fixed ones keep x and y
    // below 480.
    for (QPoint at : {QPoint(0, 0), QPoint(5, 100), QPoint(300, 17), QPoint(c.Size.width() - 1, 0)})
      EXPECT_EQ(p.Image.pixel(at), plain.pixel(c.From(at.x(), at.y(), W, H)))
          << at.x() << "," << at.y();
  }
}

TEST(PictureReader, FittedDecodeStaysInItsBoxAndKeepsTheFullSizeInTheFacts) {
  // Box, Fitted and Full are all upright sizes. The tighter side sets the scale and the other is
  // rounded to nearest: 5760 x 3840 in 1920 x 1080 is bound by its height, giving 5760 * 1080 /
  // 3840 = 1620, and 371 x 150 in 120 x 90 is bound by its width, giving 48.5 and so 49.
  const struct {
    const char* File;
    QSize Box;
    QSize Fitted;
    QSize Full;
  } cases[] = {
      // DCT-scaled JPEG, to screen size.
      {"canon_eos_5d_mark_iii_22mp.jpg", {1920, 1080}, {1620, 1080}, {5760, 3840}},
      // Orientation 8: the size asked of the decoder is turned too (thumbnail sizes).
      {"canon_powershot_a85_orient8_stale.jpg", {293, 180}, {240, 180}, {2272, 1704}},
      {"canon_powershot_a85_orient8_stale.jpg", {120, 90}, {120, 90}, {2272, 1704}},
      {"samsung_gt-i9000_orient6.jpg", {120, 90}, {68, 90}, {480, 640}},  // 67.5: to nearest
      {"tiff_g4_orientation6.tif", {100, 100}, {100, 15}, {590, 88}},
      {"jp2_test_card_lossless.jp2", {120, 90}, {120, 90}, {640, 480}},
      {"pcx_8bit_palette_odd_stride.pcx", {120, 90}, {120, 49}, {371, 150}},
      {"ico_multisize_pillow.ico", {48, 48}, {48, 48}, {256, 256}},
      // Never enlarged.
      {"gif_still_hopper.gif", {1920, 1080}, {128, 128}, {128, 128}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " in " + std::to_string(c.Box.width()));
    TPicture p = ReadPicture(ReadTestFile(c.File), c.Box);
    ASSERT_TRUE(p.Facts.Decoded);
    EXPECT_EQ(p.Image.size(), c.Fitted);
    EXPECT_EQ(QSize(p.Facts.Width, p.Facts.Height), c.Full);
  }
}

TEST(PictureReader, FittedDecodeShowsTheSamePicture) {
  TBytes bytes = ReadTestFile("canon_powershot_a85_orient8_stale.jpg");
  QImage full = ReadPicture(bytes).Image;
  QImage fitted = ReadPicture(bytes, QSize(284, 213)).Image;  // 1/8 of the upright size
  ASSERT_EQ(fitted.size(), QSize(284, 213));
  // The reference is scaled from the whole decode, so a fitted decode that was turned differently
  // or showed another part would drift away from it.
  QImage reference = full.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  long diff = 0;
  for (int y = 0; y < fitted.height(); y += 7)
    for (int x = 0; x < fitted.width(); x += 7)
      diff += std::abs(qGray(fitted.pixel(x, y)) - qGray(reference.pixel(x, y)));
  // Steps of 7 over 284 x 213 visit 41 x 31 points, the same count as the divisor. The mean grey
  // difference may reach 11 of 255, since the decoder's own scaling need not match Qt's smooth
  // scaling exactly.
  EXPECT_LT(diff / ((fitted.width() / 7 + 1) * (fitted.height() / 7 + 1)), 12);
}

TEST(PictureReader, FittedPalettePicturesKeepTheirColours) {
  // Pictures of one or a few palette colours (as image tools write plain colour fields):
  // fitted, they keep their colours.
  struct Case {
    QImage::Format format;
    const char* type;
  } cases[] = {{QImage::Format_Mono, "PNG"},
               {QImage::Format_Indexed8, "PNG"},
               {QImage::Format_Indexed8, "BMP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(int(c.format)));
    QImage img(640, 480, c.format);
    // The table has to be set before the pixels: QImage refuses an index beyond the colour table
    // in an Indexed8 image. Index 0 is red and fills the image, then index 1, blue, covers the
    // lower 240 rows.
    img.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    img.fill(0);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 640; ++x) img.setPixel(x, y + 240, 1);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, c.type));
    const TPicture fitted = ReadPicture(bytes, QSize(160, 120));
    ASSERT_EQ(fitted.Image.size(), QSize(160, 120));
    // Fitting divides by 4, so the colour border falls at row 60. Rows 20 and 100 are well clear
    // of it, and smoothing across the border cannot alter the exact colours expected.
    EXPECT_EQ(QColor(fitted.Image.pixel(80, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(fitted.Image.pixel(80, 100)), QColor(0, 0, 255));
  }
}

TEST(PictureReader, UndecodableDataGivesTheBlankPicture) {
  // The segment announces 16 bytes, but the data stops after the JFIF name: enough to recognise
  // the format, not to decode it.
  TBytes jpegHeaderOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
  TBytes garbage(4096);
  // A fixed formula instead of random numbers gives the same bytes on each run.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 2654435761u >> 13);
  TBytes truncatedPng = ReadTestFile("png_rgba_basn6a08.png");
  // The PNG signature and header chunk take 8 + 25 = 33 bytes, so the cut keeps the header whole
  // and leaves no image data.
  truncatedPng.resize(40);
  TBytes truncatedDng = test::MakeDng(64, 48, 1);
  // The directories and their values end at byte 302, where the 64 * 48 * 3 = 9216 bytes of pixels
  // begin. The cut at 400 leaves 98 of those.
  truncatedDng.resize(400);
  // Format is what the content was recognised as, which is kept even when decoding fails; it is
  // empty when nothing was recognised.
  const struct {
    const char* Name;
    TBytes Bytes;
    const char* Format;
  } cases[] = {
      {"empty", {}, ""},
      {"garbage", garbage, ""},
      {"JPEG header only", jpegHeaderOnly, "jpeg"},
      {"truncated PNG", truncatedPng, "png"},
      {"EMF", ReadTestFile("emf_drawing.emf"), "emf"},
      {"PDF", TBytes{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'}, "pdf"},
      {"truncated DNG", truncatedDng, "tiff"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPicture p = ReadPicture(c.Bytes);
    EXPECT_FALSE(p.Facts.Decoded);
    EXPECT_EQ(p.Facts.Format, c.Format);
    EXPECT_EQ(p.Image.size(), QSize(1, 1));
    EXPECT_EQ(p.Facts.Width, 1);
    EXPECT_EQ(p.Facts.Height, 1);
    // The shortened DNG still contains its whole EXIF directory, yet a failed decode must report
    // no EXIF.
    EXPECT_FALSE(p.Facts.ExifPresent);
    EXPECT_EQ(qAlpha(p.Image.pixel(0, 0)), 0);
  }
}

}  // namespace
}  // namespace qv
