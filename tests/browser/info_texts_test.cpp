/*
 * Checks the texts built from a picture's facts: the information panel's fields and grid, the
 * camera caption, the fact line and the status line. Canon() supplies a complete set of EXIF
 * facts, which the panel tests pass as they are or change by one or two fields. The expected
 * strings fix rounding, digit grouping and spacing exactly.
 */
#include "browser/info_texts.h"

#include <gtest/gtest.h>

#include "app/caption_template.h"
#include "base/date_time.h"

namespace qv {
namespace {

TPictureFacts Canon(int iso, std::vector<uint16_t> makerNote) {
  TPictureFacts f;
  f.Width = 4000;
  f.Height = 3000;
  f.ExifPresent = true;
  f.Make = "Canon";
  f.Model = "Canon EOS 350D DIGITAL";
  f.ISO = iso;
  // Must come before the move below, which takes the contents out of makerNote.
  f.MakerNoteTag1Exists = !makerNote.empty();
  f.MakerNoteTag1 = std::move(makerNote);
  f.ExposureTime = 0.004;
  f.FNumber = 2.8;
  f.DateTimeOriginal = "2006:05:14 09:07:33";
  f.BitsPerSample = 8;
  f.SamplesPerPixel = 3;
  return f;
}

TEST(InfoPanelTexts, IsoHereAndInTheCaption) {
  std::vector<uint16_t> note(45, 0);
  // With the ISO tag at 0, the value comes from entry 16 of the note: 18 reads as a bare "200",
  // while a real tag gets an "ISO" prefix, spaced in the grid but not in the caption.
  note[16] = 18;
  const TPictureFacts fromNote = Canon(0, note);
  EXPECT_EQ(InfoPanelTexts(fromNote, "a.jpg", 0, 0).Grid[9], "200");
  EXPECT_EQ(ExpandCaption("($O)", fromNote, "a.jpg", 0, 0), "200");
  const TPictureFacts fromTag = Canon(200, {});
  EXPECT_EQ(InfoPanelTexts(fromTag, "a.jpg", 0, 0).Grid[9], "ISO 200");
  EXPECT_EQ(ExpandCaption("($O)", fromTag, "a.jpg", 0, 0), "ISO200");
}

TEST(InfoPanelTexts, FileFactsAndGrid) {
  TPictureFacts f = Canon(100, {});
  f.HasComment = true;
  // Outer blanks and the last line break are trimmed; the inner break stays.
  f.Comment = "  line one\r\nline two\n";
  const TInfoPanelTexts t = InfoPanelTexts(f, "D:\\Fotos\\IMG_0012.JPG", 1500000,
                                           *EncodeDateTime({2006, 5, 14, 9, 7, 33, 0}));
  EXPECT_EQ(t.FileName, "D:\\Fotos\\IMG_0012.JPG");
  // 1500000 / 1024 = 1464.8, shown as 1,465; the 1 byte case below shows that sizes round up.
  EXPECT_EQ(t.Size, "1,465 KB");
  EXPECT_EQ(t.Attributes, "4000 x 3000 (12.00 MP)   24 位");
  EXPECT_EQ(t.DateTime, "2006-05-14 09:07:33");
  EXPECT_EQ(t.Description, "line one\r\nline two");
  EXPECT_EQ(t.Grid[0], "Canon");
  EXPECT_EQ(t.Grid[3], "2006-05-14 09:07:33");
  EXPECT_EQ(t.Grid[4], "1/250 秒");
  EXPECT_EQ(t.Grid[7], "F 2.8");
  EXPECT_EQ(ExifGridLabels()[9], "ISO 速率");
}

TEST(InfoPanelTexts, EdgeCases) {
  struct Case {
    const char* what;
    TPictureFacts facts;
    int64_t size;
    double date;
    // Lets each row pick the string it checks; Grid entries are not direct members, so they are
    // tested after the loop.
    std::string TInfoPanelTexts::*field;
    std::string want;
  };
  TPictureFacts shortDate = Canon(100, {});
  // Without a time part the text is passed through, colons included.
  shortDate.DateTimeOriginal = "2006:05:14";
  TPictureFacts palette;
  palette.Width = 640;
  palette.Height = 480;
  palette.BitsPerSample = 8;
  palette.SamplesPerPixel = 1;
  TPictureFacts blank;  // a picture that failed to load
  const Case cases[] = {
      {"0 bytes", palette, 0, 0, &TInfoPanelTexts::Size, "0 KB"},
      {"1 byte", palette, 1, 0, &TInfoPanelTexts::Size, "1 KB"},
      {"date 0", palette, 0, 0, &TInfoPanelTexts::DateTime, "1899-12-30 00:00:00"},
      {"8 bits x 1 sample", palette, 0, 0, &TInfoPanelTexts::Attributes,
       "640 x 480 (0.31 MP)   8 位"},
      {"blank picture", blank, 0, 0, &TInfoPanelTexts::Attributes, "1 x 1 (0.00 MP)   0 位"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InfoPanelTexts(c.facts, "x", c.size, c.date).*c.field, c.want) << c.what;
  EXPECT_EQ(InfoPanelTexts(shortDate, "x", 0, 0).Grid[3], "2006:05:14");
  for (const std::string& v : InfoPanelTexts(palette, "x", 0, 0).Grid) EXPECT_EQ(v, "");  // no EXIF
}

TEST(FactAndStatusLines, Texts) {
  // Position 2 counts from zero, so it shows as 3, and 32.4 loses its decimals.
  EXPECT_EQ(FactLineText("D:\\Fotos\\IMG_0012.JPG", 4000, 3000, 1500000, 2, 25, 32.4),
            " D:\\Fotos\\IMG_0012.JPG  (4000 x 3000 = 12.00MP  ,  1,465 KB) [ 3 / 25 ]   32%");
  EXPECT_EQ(FactLineText("a&b.jpg", 1, 1, 0, 0, 1, 100),
            " a&b.jpg  (1 x 1 = 0.00MP  ,  0 KB) [ 1 / 1 ]   100%");
  // The product, 2,000,000,000, still fits a 32-bit int.
  EXPECT_EQ(MegapixelText(100000, 20000), "2,000.00");
  EXPECT_EQ(StatusLineText(25, 40474624, "D:\\Fotos\\IMG_0012.JPG", 2),
            "25 个文件 (38.6 MB)，  D:\\Fotos\\IMG_0012.JPG [ 3 / 25 ]");
}

}  // namespace
}  // namespace qv
