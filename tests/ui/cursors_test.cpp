#include "ui/cursors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <stdexcept>

namespace qv {
namespace {

TEST(Cursors, TheProgramsOwnPicturesAreDrawnAndDistinct) {
  const int own[] = {crMyOpenHand,  crMyCloseHand, crMyManifier, crMyManifier2, crMyZoom, crMySpot,
                     crMyHourGlass, crMyFreeHand,  crMySwallow,  crMyPen,       crMyCross};
  for (int n : own) {
    QCursor c = CursorOf(n);
    SCOPED_TRACE(n);
    ASSERT_EQ(c.shape(), Qt::BitmapCursor);
    QImage img = c.pixmap().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(QRect(QPoint(0, 0), img.size()).contains(c.hotSpot()));
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 20);
  }
  EXPECT_NE(CursorOf(crMyOpenHand).pixmap().toImage(), CursorOf(crMyCloseHand).pixmap().toImage());
  EXPECT_NE(CursorOf(crMyManifier).pixmap().toImage(), CursorOf(crMyZoom).pixmap().toImage());
}

TEST(Cursors, StandardNumbersAndUnknownOnes) {
  EXPECT_EQ(CursorOf(crNone).shape(), Qt::BlankCursor);
  EXPECT_EQ(CursorOf(crHourGlass).shape(), Qt::WaitCursor);
  EXPECT_EQ(CursorOf(crHandPoint).shape(), Qt::PointingHandCursor);
  EXPECT_EQ(CursorOf(crDefault).shape(), Qt::ArrowCursor);
  EXPECT_EQ(CursorOf(4711).shape(), Qt::ArrowCursor);
}

TEST(BusyCursor, RestoresThePreviousCursorOnEveryWayOut) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    TBusyCursor busy;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  try {
    TBusyCursor outer;
    TBusyCursor inner;
    throw std::runtime_error("long step failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace qv
