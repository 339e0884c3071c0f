/*
 * Follows a caption from its settings to the finished layer: the font, the wrapped size of a line,
 * the bitmap of all lines, the shadow, and last the layer's place and opacity over the picture.
 * Expected sizes are built from line heights and text widths measured in the same font, so the
 * tests fix the margins and gaps rather than the font's own numbers. Settings are changed step by
 * step within a test, so later checks build on the earlier changes. The 7 or 4 passed along is the
 * OS class, which decides whether the smoothing of the glyphs depends on the shadow.
 */
#include "compose/caption_render.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>
#include <functional>

#include "picture/picture_reader.h"
#include "compose/caption_test_support.h"

namespace qv {
namespace {

TSSExeSettings Plain() {
  return test::PlainCaptionSettings();
}

class CaptionRender : public ::testing::Test {
 protected:
  // One short letter cannot wrap at 800, so this is the height of a single line. It depends on the
  // font settings, so measure again after changing them.
  int LineHeight(const TSSExeSettings& s) { return MeasureCaptionLine("x", s, 800, 7).height(); }
  // The natural width of text in the caption font, rounded up.
  int TextWidth(const std::string& text, const TSSExeSettings& s) {
    QTextLayout layout(QString::fromStdString(text), CaptionFont(s, 7));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A million pixels keeps the text on one line, so the natural width is that of the unwrapped
    // text.
    line.setLineWidth(1e6);
    layout.endLayout();
    return int(std::ceil(line.naturalTextWidth()));
  }
};

TEST_F(CaptionRender, FontSizeIsPointsAt96Dpi) {
  TSSExeSettings s = Plain();
  EXPECT_EQ(CaptionFont(s, 7).pixelSize(), 19);  // 14 pt = 18.67 px
  s.SS_TextSize = 9;
  // 9 * 96 / 72 is exactly 12, so nothing is rounded here, unlike the 14 points above.
  EXPECT_EQ(CaptionFont(s, 7).pixelSize(), 12);
  s.SS_TextStyle.Include(fsBold);
  s.SS_TextStyle.Include(fsUnderline);
  const QFont f = CaptionFont(s, 7);
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.underline());
  EXPECT_FALSE(f.italic());
  // Smoothing follows the shadow only above OS class 4.
  EXPECT_EQ(f.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
  s.SS_TextShadow = true;
  EXPECT_EQ(CaptionFont(s, 7).styleStrategy() & QFont::PreferAntialias, QFont::PreferAntialias);
  // The shadow is still on, yet at class 4 the strategy stays that of a default font.
  EXPECT_EQ(CaptionFont(s, 4).styleStrategy(), QFont().styleStrategy());
  // An unknown face falls back quietly.
  s.SS_TextFont = "No Such Face 12345";
  EXPECT_GT(MeasureCaptionLine("abc", s, 800, 7).width(), 0);
}

// The window's font follows every setting the font is made of, and a caption drawn
// through it is the caption drawn with a font of its own.
TEST_F(CaptionRender, TheWindowsFontFollowsEachOfItsSettings) {
  TCaptionFont fonts;
  TSSExeSettings s = Plain();
  int osClass = 7;
  // The changes add up, since each works on the same s and osClass. The font kept from the step
  // before is then out of date, so a setting missing from the comparison inside Of would give back
  // the old font and fail under its own name.
  const struct {
    const char* What;
    std::function<void()> Change;
  } changes[] = {
      {"face", [&] { s.SS_TextFont = "DejaVu Serif"; }},
      {"bold", [&] { s.SS_TextStyle.Include(fsBold); }},
      {"italic", [&] { s.SS_TextStyle.Include(fsItalic); }},
      {"size", [&] { s.SS_TextSize = 30; }},
      {"shadow", [&] { s.SS_TextShadow = true; }},
      {"os class", [&] { osClass = 4; }},
      {"unrelated setting", [&] { s.SS_TextColor = 0x123456; }},
  };
  EXPECT_EQ(fonts.Of(s, osClass), CaptionFont(s, osClass));
  for (const auto& c : changes) {
    c.Change();
    EXPECT_EQ(fonts.Of(s, osClass), CaptionFont(s, osClass)) << c.What;
    EXPECT_EQ(fonts.Of(s, osClass).styleStrategy(), CaptionFont(s, osClass).styleStrategy())
        << c.What;
  }
  // Kept while nothing changes.
  const QFont* kept = &fonts.Of(s, osClass);
  // Comparing addresses asks for the same object, not just an equal font.
  EXPECT_EQ(&fonts.Of(s, osClass), kept);
  EXPECT_EQ(ComposeCaptionLayer({"Cached", "font"}, s, 800, 600, osClass, 1, &fonts)->Bitmap,
            ComposeCaptionLayer({"Cached", "font"}, s, 800, 600, osClass)->Bitmap);
}

// The wrap width per anchor, found where two words stop fitting on one line.
TEST_F(CaptionRender, LinesWrapAtTheAnchorsWidth) {
  const std::string text = "Wrapping caption words exactly here";
  struct Case {
    int position, x;
    bool shadow;
    // Each loss starts from a margin of 8. Position 6 adds the offset once (8 + 20 = 28), as does
    // position 0 (8 + 12 = 20), position 1 adds it twice (8 + 2 * 30 = 68), and a shadow adds 2 (8
    // + 2 = 10).
    int lost;  // picture width - wrap width
  } cases[] = {{6, -20, false, 28}, {1, 30, false, 68}, {6, 0, true, 10}, {0, 12, false, 20}};
  for (const Case& c : cases) {
    TSSExeSettings s = Plain();
    s.SS_TextPosition = c.position;
    s.SS_TextX = c.x;
    s.SS_TextShadow = c.shadow;
    const int need = TextWidth(text, s), lh = LineHeight(s);
    // Wrap widths are raised to at least 100, so a shorter text would still fit after losing a
    // pixel and the second half of the check would fail.
    ASSERT_GT(need, 100);
    // This picture leaves a wrap width of exactly need; one pixel less must push a word onto a
    // second line.
    const QRect fits = MeasureCaptionLine(text, s, need + c.lost, 7);
    EXPECT_EQ(fits.height(), lh) << c.position;
    EXPECT_EQ(fits.width(), need);
    const QRect wraps = MeasureCaptionLine(text, s, need + c.lost - 1, 7);
    EXPECT_EQ(wraps.height(), 2 * lh) << c.position;
    EXPECT_LT(wraps.width(), need);
  }
  // Never narrower than 100, whatever the picture.
  TSSExeSettings s = Plain();
  // A width of 10 would leave 2 after the margin of 8 and is raised to 100, just what a picture
  // 108 wide leaves.
  EXPECT_EQ(MeasureCaptionLine("a b c d e f g h i j k l m n o p", s, 10, 7).height(),
            MeasureCaptionLine("a b c d e f g h i j k l m n o p", s, 108, 7).height());
}

TEST_F(CaptionRender, BitmapSizeBlankLinesAndLayerSize) {
  TSSExeSettings s = Plain();
  const int lh = LineHeight(s);
  const int wide = TextWidth("A wider line", s);
  const TCaptionBitmap b = RenderCaption({"A wider line", "", "B"}, s, 800, 7);
  // The widest line sets the width, with 8 added for the margins. The height is three lines, two
  // gaps of 3 between them and 6 for the margins.
  EXPECT_EQ(b.Width, wide + 8);
  EXPECT_EQ(b.Height, 3 * lh + 2 * 3 + 6);  // the blank line keeps one line's height
  EXPECT_EQ(b.Image.size(), QSize(b.Width, b.Height));
  EXPECT_EQ(MeasureCaptionLine(" \t", s, 800, 7).height(), lh);

  for (bool shadow : {false, true}) {
    s.SS_TextShadow = shadow;
    const TCaptionBitmap t = RenderCaption({"Caption"}, s, 800, 7);
    const auto layer = ComposeCaptionLayer({"Caption"}, s, 800, 600, 7);
    ASSERT_TRUE(layer);
    // The shadow needs 3 more pixels to the right and below. They belong to the layer, so the
    // anchor places the caption with its shadow, not the text alone.
    const int extra = shadow ? 3 : 0;
    EXPECT_EQ(layer->Bitmap.size(), QSize(t.Width + extra, t.Height + extra));
    // Anchor 6, no offset: the layer's corner on the picture's corner.
    EXPECT_EQ(layer->Position + QPoint(layer->Bitmap.width(), layer->Bitmap.height()),
              QPoint(800, 600));
  }
  s.SS_TextShadow = false;
  s.SS_TextX = -20;
  s.SS_TextY = -10;
  const auto moved = ComposeCaptionLayer({"Caption"}, s, 800, 600, 7);
  // The offsets are added to the anchored place: 800 - 20 = 780 and 600 - 10 = 590.
  EXPECT_EQ(moved->Position + QPoint(moved->Bitmap.width(), moved->Bitmap.height()),
            QPoint(780, 590));
}

TEST_F(CaptionRender, BlankTextGivesNoLayer) {
  TSSExeSettings s = Plain();
  EXPECT_FALSE(ComposeCaptionLayer({}, s, 800, 600, 7));
  // Spaces, tabs and control characters count as blank, and a caption of such lines alone gives a
  // null layer. One visible character in any line is enough to get one.
  EXPECT_FALSE(ComposeCaptionLayer({"", " \x01", "\t"}, s, 800, 600, 7));
  EXPECT_TRUE(ComposeCaptionLayer({"", "."}, s, 800, 600, 7));
}

int CountAlpha(const QImage& img, int alpha) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) == alpha;
  return n;
}

TEST_F(CaptionRender, WithoutABoxOnlyTheGlyphsStay) {
  TSSExeSettings s = Plain();
  const auto layer = ComposeCaptionLayer({"Hello"}, s, 800, 600, 7);
  ASSERT_TRUE(layer);
  const QImage& img = layer->Bitmap;
  int opaque = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      // With the shadow off at class 7 the glyphs are not smoothed, so a pixel is either all text
      // or all background.
      ASSERT_TRUE(qAlpha(p) == 0 || qAlpha(p) == 255);
      if (qAlpha(p) == 255) {
        ++opaque;
        EXPECT_EQ(p, qRgb(255, 255, 255)) << x << "," << y;  // plain glyphs: no fringe
      } else {
        // A cleared pixel loses only its alpha; the fill colour RGB(48, 50, 52) stays in it.
        EXPECT_EQ(p & 0xFFFFFF, 0x303234u);
      }
    }
  EXPECT_GT(opaque, 20);
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
  // Text in the fill colour itself vanishes completely.
  s.SS_TextColor = 0x343230;  // RGB(48, 50, 52)
  // The fill is cleared by colour, not by where the glyphs lie, so text of the same colour goes
  // with it.
  EXPECT_EQ(CountAlpha(ComposeCaptionLayer({"Hello"}, s, 800, 600, 7)->Bitmap, 255), 0);
}

TEST_F(CaptionRender, BoxCornersAndKeyColouredText) {
  TSSExeSettings s = Plain();
  s.SS_TextBackground = true;
  // Stored colours are 0xBBGGRR, so this is RGB(0, 0, 128), the value the pixels below are
  // compared with.
  s.SS_TextBackgroundColor = 0x800000;  // navy
  s.SS_TextRound = true;
  const auto round = ComposeCaptionLayer({"Hello"}, s, 800, 600, 7);
  const QImage& r = round->Bitmap;
  const int w = r.width(), h = r.height();
  for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
    EXPECT_EQ(qAlpha(r.pixel(corner)), 0) << corner.x() << "," << corner.y();
  EXPECT_EQ(r.pixel(w / 2, 0), qRgb(0, 0, 0x80));
  EXPECT_EQ(r.pixel(0, h / 2), qRgb(0, 0, 0x80));
  s.SS_TextRound = false;
  EXPECT_EQ(ComposeCaptionLayer({"Hello"}, s, 800, 600, 7)->Bitmap.pixel(0, 0), qRgb(0, 0, 0x80));

  // Glyphs in the key colour become holes exactly where the white glyphs are.
  const QImage white = ComposeCaptionLayer({"Hello"}, s, 800, 600, 7)->Bitmap;
  s.SS_TextColor = 0x6F0B01;  // RGB(1, 11, 111)
  // With a box the key colour is RGB(1, 11, 111), not the fill used without one. Unsmoothed glyphs
  // cover the same pixels in either colour, so the two images can be compared pixel by pixel.
  const QImage holes = ComposeCaptionLayer({"Hello"}, s, 800, 600, 7)->Bitmap;
  int n = 0;
  for (int y = 0; y < white.height(); ++y)
    for (int x = 0; x < white.width(); ++x) {
      const bool glyph = white.pixel(x, y) == qRgb(255, 255, 255);
      EXPECT_EQ(qAlpha(holes.pixel(x, y)), glyph ? 0 : 255) << x << "," << y;
      n += glyph;
    }
  // Guards against a pass in which no glyph was drawn at all.
  EXPECT_GT(n, 20);
}

TEST_F(CaptionRender, ShadowIsBlackBelowRightOfTheGlyphs) {
  TSSExeSettings s = Plain();
  s.SS_TextSize = 24;
  // Class 4 keeps the smoothing the same with and without a shadow. At class 7 the shadow would
  // switch it on, and the glyph pixels of the two images would no longer match.
  const QImage flat = ComposeCaptionLayer({"I"}, s, 800, 600, 4)->Bitmap;
  s.SS_TextShadow = true;
  const QImage shadowed = ComposeCaptionLayer({"I"}, s, 800, 600, 4)->Bitmap;
  // The layer grows only to the right and below, so a glyph has the same coordinates in both
  // images.
  ASSERT_EQ(shadowed.size(), flat.size() + QSize(3, 3));
  int checked = 0;
  for (int y = 0; y + 1 < flat.height(); ++y)
    for (int x = 0; x + 1 < flat.width(); ++x) {
      const bool glyph = qAlpha(flat.pixel(x, y)) == 255;
      // Glyph pixels keep their colour and full alpha.
      if (glyph) {
        EXPECT_EQ(shadowed.pixel(x, y), flat.pixel(x, y));
      }
      // Looks at the pixel one step down and right of a glyph pixel, where the shadow is centred,
      // but only if no glyph covers it.
      if (glyph && qAlpha(flat.pixel(x + 1, y + 1)) == 0) {
        const QRgb p = shadowed.pixel(x + 1, y + 1);
        EXPECT_EQ(p & 0xFFFFFF, 0u) << x + 1 << "," << y + 1;
        // One pixel alone casts an alpha of about 41; neighbouring glyph pixels add theirs, which
        // lifts the sum above 64.
        EXPECT_GT(qAlpha(p), 64);
        EXPECT_LT(qAlpha(p), 255);
        ++checked;
      }
    }
  EXPECT_GT(checked, 5);
  // Far from the glyph nothing shows; the top-left corner stays clear.
  EXPECT_EQ(qAlpha(shadowed.pixel(0, 0)), 0);
}

TEST_F(CaptionRender, ShadowOfOnePixel) {
  // A single opaque pixel: its shadow is the Gaussian (sd 1) around (x + 1, y + 1).
  QImage img(9, 9, QImage::Format_ARGB32);
  img.fill(0);
  img.setPixel(3, 3, qRgba(255, 255, 255, 255));
  AddCaptionShadow(img);
  EXPECT_EQ(img.pixel(3, 3), qRgba(255, 255, 255, 255));
  const double g0 = 1 / std::sqrt(2 * M_PI);  // the 1-D peak, near 0.399 with 7 taps
  // The 2-D weight is the product of two 1-D ones: 255 * 0.399 * 0.399 is about 40.6 at the
  // centre, and one step aside exp(-0.5) brings it to about 24.6. The tolerance of 2 leaves room
  // for rounding.
  EXPECT_NEAR(qAlpha(img.pixel(4, 4)), 255 * g0 * g0, 2);
  EXPECT_NEAR(qAlpha(img.pixel(5, 4)), 255 * g0 * g0 * std::exp(-0.5), 2);
  EXPECT_EQ(img.pixel(4, 4) & 0xFFFFFF, 0u);
  // Centred on (4, 4), not on the pixel itself.
  EXPECT_GT(qAlpha(img.pixel(2, 4)), 0);
  // Columns 2 and 6 are both two steps from the centre at 4, so equal values show that the shadow
  // is not centred on column 3.
  EXPECT_EQ(qAlpha(img.pixel(2, 4)), qAlpha(img.pixel(6, 4)));
  EXPECT_EQ(qAlpha(img.pixel(4, 2)), qAlpha(img.pixel(4, 6)));
  // Seven taps reach three pixels from the centre, and this corner is four away.
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

TEST_F(CaptionRender, OpacityFromPercent) {
  TSSExeSettings s = Plain();
  // 50 percent of 255 is 127.5, which is rounded up to 128.
  for (auto [trans, want] : {std::pair{0, 0}, {50, 128}, {100, 255}}) {
    s.SS_TextTrans = trans;
    EXPECT_EQ(ComposeCaptionLayer({"x"}, s, 800, 600, 7)->Opacity, want);
  }
}

TEST_F(CaptionRender, AlignmentInsideTheBlock) {
  TSSExeSettings s = Plain();
  s.SS_TextBackground = false;
  // Returns the leftmost column with an opaque pixel in the given line, or -1 if it has none.
  // Lines start 2 below the top and follow each other at the line height plus the gap of 3.
  auto firstInk = [&](int align, int line) {
    s.SS_TextAlign = align;
    const QImage img = ComposeCaptionLayer({"A long first line", "I"}, s, 800, 600, 7)->Bitmap;
    const int lh = LineHeight(s);
    const int y0 = 2 + line * (lh + 3), y1 = y0 + lh;
    for (int x = 0; x < img.width(); ++x)
      for (int y = y0; y < y1; ++y)
        if (qAlpha(img.pixel(x, y)) == 255) return x;
    return -1;
  };
  const int left = firstInk(0, 1), centre = firstInk(1, 1), right = firstInk(2, 1);
  EXPECT_LT(left, 8);
  EXPECT_GT(centre, left + 20);
  EXPECT_GT(right, centre + 20);
  EXPECT_LT(firstInk(0, 0), 8);  // the widest line fills the block whatever the alignment
  EXPECT_LT(firstInk(2, 0), 8);
}

TEST_F(CaptionRender, DevicePixelRatioKeepsTheGeometry) {
  // A picture fitted to a screen of ratio 2 has twice the pixels; the caption keeps its
  // place and size in the window and is drawn at the device's pixels.
  TSSExeSettings s = Plain();
  // Shadow and offset are set so that they too must scale with the ratio, not just the text.
  s.SS_TextShadow = true;
  s.SS_TextPosition = 3;
  s.SS_TextX = 7;
  const auto one = ComposeCaptionLayer({"Sharp"}, s, 800, 600, 7, 1);
  const auto two = ComposeCaptionLayer({"Sharp"}, s, 1600, 1200, 7, 2);
  EXPECT_EQ(two->Bitmap.size(), one->Bitmap.size() * 2);
  EXPECT_EQ(two->Bitmap.deviceIndependentSize().toSize(), one->Bitmap.size());
  EXPECT_EQ(two->Position, one->Position * 2);
}

TEST_F(CaptionRender, OversizedCaptionFailsCleanly) {
  TSSExeSettings s = Plain();
  s.SS_TextSize = 100000;
  EXPECT_THROW(RenderCaption({"WWWWWWWWWW"}, s, 800, 7), std::runtime_error);
  // Back to a normal size, so that the second failure comes from the number of lines alone: the
  // gaps between 20000 lines already take 59997 pixels.
  s.SS_TextSize = 14;
  const std::vector<std::string> many(20000, "line");
  EXPECT_THROW(RenderCaption(many, s, 800, 7), std::runtime_error);
}

// A JPEG comment with a line break, through its placeholder, gives two caption lines.
TEST_F(CaptionRender, CommentWithLineBreakGivesTwoLines) {
  QFile f(QV_TEST_DATA "/pictures/casio_qv-7000sx_noexif.jpg");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray jpeg = f.readAll();
  const QByteArray comment = "first line\r\nsecond line";
  QByteArray com("\xFF\xFE", 2);
  // A JPEG comment segment gives its length high byte first and counts the two length bytes
  // themselves: 23 characters make 25, or 00 19.
  com.append(char((comment.size() + 2) >> 8)).append(char((comment.size() + 2) & 0xFF));
  // The segment goes right behind the two-byte start marker, which must stay first in the file.
  jpeg.insert(2, com + comment);
  const TPicture pic = ReadPicture(jpeg);
  ASSERT_TRUE(pic.Facts.Decoded);
  const auto lines = ExpandCaptionLines("($I)", pic.Facts, "x.jpg", 0, 0);
  ASSERT_EQ(lines, (std::vector<std::string>{"first line", "second line"}));
  TSSExeSettings s = Plain();
  // The pair \r\n is one break, so there are two lines and a single gap, with no blank line
  // between.
  EXPECT_EQ(RenderCaption(lines, s, 320, 7).Height, 2 * LineHeight(s) + 3 + 6);
}

}  // namespace
}  // namespace qv
