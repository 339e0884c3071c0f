// The strip's items drawn offscreen and read back.
#include "browser/window/thumb_strip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "support/qt/test_pictures.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

// Draws a strip of the given items and returns its viewport as shown.
QImage Render(TThumbStrip& strip) {
  strip.resize(800, 171);
  strip.StartDecoding();
  strip.WaitForDecoding();
  return strip.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsColour(const QImage& img, int x, int y, QColor c) {
  return img.pixelColor(x, y) == c;
}

// Whether some pixel in the rectangle is darker than light grey (text drawn there).
bool HasInk(const QImage& img, QRect r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 160) return true;
  return false;
}

TEST(StripRender, ThumbnailsScaledIntoTheirBox) {
  // The show's stored thumbnails, as the picture source gives them.
  test::TTempDir dir;
  test::TShowSpec contents;
  contents.Images = {
      {"wide.png", 0, test::Bytes("w"), 0, 60, 40, 8, test::PngBytes(60, 40, Qt::red)},
      {"tall.png", 0, test::Bytes("t"), 0, 90, 160, 8, test::PngBytes(90, 160, Qt::blue)}};
  const std::string show = dir.File("show.exe");
  TPictureSource::TOptions o;
  o.Package = {show, test::WriteShow(show, contents)};
  TPictureSource source(o);
  TThumbStrip strip;
  strip.UseSource(&source);
  strip.AddItem({"wide.png", "", 60, 40, 100, 8, {}}, 0);
  strip.AddItem({"tall.png", "", 90, 160, 100, 8, {}}, 1);
  const QImage img = Render(strip);
  // Item 0's frame starts at (4, 6): the 60 x 40 picture is drawn 120 x 80 at (9, 19).
  const TIntRect f0 = ThumbFrame(strip.IconCell(0));
  ASSERT_EQ(f0.Left, 4);
  ASSERT_EQ(f0.Top, 6);
  EXPECT_TRUE(IsColour(img, 9, 19, Qt::red));
  EXPECT_TRUE(IsColour(img, 128, 98, Qt::red));
  EXPECT_FALSE(IsColour(img, 8, 50, Qt::red));
  EXPECT_FALSE(IsColour(img, 129, 50, Qt::red));
  EXPECT_FALSE(IsColour(img, 50, 18, Qt::red));
  EXPECT_FALSE(IsColour(img, 50, 99, Qt::red));
  // Item 1: 90 x 160 drawn 51 x 90, centred: x from 138 + 4 + 5 + 34.
  const int left = 138 + 4 + 5 + 34;
  EXPECT_TRUE(IsColour(img, left, 14, Qt::blue));
  EXPECT_TRUE(IsColour(img, left + 50, 103, Qt::blue));
  EXPECT_FALSE(IsColour(img, left - 1, 50, Qt::blue));
  EXPECT_FALSE(IsColour(img, left + 51, 50, Qt::blue));
  EXPECT_FALSE(IsColour(img, left + 10, 104, Qt::blue));
}

TEST(StripRender, SizeLines) {
  TThumbStrip strip;
  strip.AddItem({"jpeg.jpg", "", 4000, 3000, 100, 3, {}}, -1);  // size and "JPEG"
  strip.AddItem({"zero.jpg", "", 0, 3000, 100, 3, {}}, -1);     // only "N/A"
  strip.AddItem({"odd.jpg", "", 4000, 3000, 100, 40, {}}, -1);  // no type name
  const QImage img = Render(strip);
  // The size line lies at (frame left + 5, frame top + 99), 120 x 12.
  auto leftPart = [](int i) { return QRect(i * 138 + 9, 105, 40, 12); };
  auto rightPart = [](int i) { return QRect(i * 138 + 9 + 85, 105, 30, 12); };
  EXPECT_TRUE(HasInk(img, leftPart(0)));
  EXPECT_TRUE(HasInk(img, rightPart(0)));
  EXPECT_FALSE(HasInk(img, leftPart(1)));
  EXPECT_TRUE(HasInk(img, rightPart(1)));
  EXPECT_TRUE(HasInk(img, leftPart(2)));
  EXPECT_FALSE(HasInk(img, rightPart(2)));
  // Nothing is drawn past x = 115 of the line.
  EXPECT_FALSE(HasInk(img, QRect(9 + 116, 105, 4, 12)));
}

TEST(StripRender, LongNamesAreCutOnce) {
  TThumbStrip strip;
  const std::string longName = "D:\\Fotos\\2006 北京 天安门广场 夜景 第一张照片 Panorama.jpg";
  strip.AddItem({longName, "", 10, 10, 1, 3, {}}, -1);
  strip.AddItem({"a.jpg", "", 10, 10, 1, 3, {}}, -1);
  Render(strip);
  const QString shown = QString::fromStdString(strip.Item(0).DisplayName);
  EXPECT_TRUE(shown.endsWith("..."));
  EXPECT_TRUE(QString::fromStdString(longName).startsWith(shown.chopped(3)));
  EXPECT_LE(QFontMetrics(strip.font()).horizontalAdvance(shown), 115);
  EXPECT_EQ(strip.Item(1).DisplayName, "a.jpg");
}

TEST(StripRender, FocusAndSelection) {
  TThumbStrip strip;
  std::vector<int> changes;
  strip.OnChange = [&](int i) { changes.push_back(i); };
  for (int i = 0; i < 3; ++i) strip.AddItem({"x.jpg", "", 10, 10, 1, 3, {}}, -1);
  strip.SelectThumbnail(1, true);
  strip.SelectThumbnail(1, true);  // the focused item again: its state changes too
  strip.SelectThumbnail(2, false);
  strip.SelectThumbnail(7, true);  // no such item
  EXPECT_EQ(changes, (std::vector<int>{1, 1, 2}));
  EXPECT_FALSE(strip.IsSelected(1));
  EXPECT_FALSE(strip.IsSelected(2));
  EXPECT_EQ(strip.FocusedIndex(), 2);
}

}  // namespace
}  // namespace qv
