// Painted icons are drawn at the requested size times the device pixel ratio: an edge on
// a half logical pixel is blurred at a ratio of 1 and sharp at 2.
#include "ui/painted_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace qv {
namespace {

// A square from 4.5 to 11.5 on the 16 x 16 canvas.
QIcon Square() {
  return PaintedIcon([](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(4.5, 4.5, 7, 7), Qt::black);
  });
}

int AlphaAt(const QPixmap& pm, int x, int y) {
  return qAlpha(pm.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

TEST(PaintedIcon, PixmapsAreDrawnAtTheDevicePixelRatio) {
  const QIcon icon = Square();
  const QPixmap one = icon.pixmap(QSize(16, 16), 1.0);
  ASSERT_EQ(one.size(), QSize(16, 16));
  EXPECT_GT(AlphaAt(one, 4, 8), 60);  // the half-covered edge column
  EXPECT_LT(AlphaAt(one, 4, 8), 200);

  for (qreal dpr : {2.0, 3.0}) {
    SCOPED_TRACE(dpr);
    const QPixmap dense = icon.pixmap(QSize(16, 16), dpr);
    const int px = int(16 * dpr);
    ASSERT_EQ(dense.size(), QSize(px, px));
    EXPECT_DOUBLE_EQ(dense.devicePixelRatio(), dpr);
    if (dpr == 2.0) {
      // 4.5 logical is device column 9: 8 is empty, 9 is covered whole.
      EXPECT_EQ(AlphaAt(dense, 8, 16), 0);
      EXPECT_EQ(AlphaAt(dense, 9, 16), 255);
      EXPECT_EQ(AlphaAt(dense, 22, 16), 255);
      EXPECT_EQ(AlphaAt(dense, 23, 16), 0);
    }
  }
  // A larger icon at ratio 1 is drawn large too, not enlarged.
  const QPixmap big = icon.pixmap(QSize(32, 32), 1.0);
  EXPECT_EQ(AlphaAt(big, 8, 16), 0);
  EXPECT_EQ(AlphaAt(big, 9, 16), 255);
}

TEST(PaintedIcon, DisabledIconsAreMadeByTheStyle) {
  const QPixmap normal = Square().pixmap(QSize(16, 16), 2.0, QIcon::Normal);
  const QPixmap disabled = Square().pixmap(QSize(16, 16), 2.0, QIcon::Disabled);
  ASSERT_EQ(disabled.size(), QSize(32, 32));
  EXPECT_NE(disabled.toImage(), normal.toImage());
}

}  // namespace
}  // namespace qv
