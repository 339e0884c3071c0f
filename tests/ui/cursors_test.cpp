/*
 * Checks two things. CursorOf must turn the program's cursor numbers into drawn bitmaps or the
 * desktop's own shapes, and TBusyCursor must show the wait cursor for exactly as long as it lives.
 * Qt keeps override cursors on one stack for the whole application, so the last test requires that
 * stack to be empty at the start and empties it again at the end.
 */
#include "ui/cursors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <stdexcept>

namespace qv {
namespace {

TEST(Cursors, TheProgramsOwnPicturesAreDrawnAndDistinct) {
  using enum TMouseCursor;
  const TMouseCursor own[] = {OpenHand,     ClosedHand, Magnifier, Magnifier2, Zoom,    Spot,
                              OwnHourGlass, FreeHand,   Swallow,   Pen,        OwnCross};
  for (TMouseCursor n : own) {
    QCursor c = CursorOf(n);
    SCOPED_TRACE(int(n));
    ASSERT_EQ(c.shape(), Qt::BitmapCursor);
    QImage img = c.pixmap().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(QRect(QPoint(0, 0), img.size()).contains(c.hotSpot()));
    int opaque = 0;
    // A pixel counts as drawn when its alpha is above 128, so faint edge smoothing adds nothing
    // and a blank picture fails.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 20);
  }
  EXPECT_NE(CursorOf(OpenHand).pixmap().toImage(), CursorOf(ClosedHand).pixmap().toImage());
  EXPECT_NE(CursorOf(Magnifier).pixmap().toImage(), CursorOf(Zoom).pixmap().toImage());
}

TEST(Cursors, TheDesktopsShapes) {
  const struct {
    TMouseCursor Cursor;
    Qt::CursorShape Shape;
  } cases[] = {
      {TMouseCursor::Default, Qt::ArrowCursor},  {TMouseCursor::None, Qt::BlankCursor},
      {TMouseCursor::HourGlass, Qt::WaitCursor}, {TMouseCursor::HandPoint, Qt::PointingHandCursor},
      {TMouseCursor::SizeNS, Qt::SizeVerCursor}, {TMouseCursor::Cross, Qt::CrossCursor},
  };
  for (const auto& c : cases) EXPECT_EQ(CursorOf(c.Cursor).shape(), c.Shape) << int(c.Cursor);
}

TEST(BusyCursor, RestoresThePreviousCursorOnEveryWayOut) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    TBusyCursor busy;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // The cross lies under both guards. If unwinding popped one entry too few, the wait cursor would
  // remain; one too many, and no override would be left.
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
