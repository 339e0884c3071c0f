/*
 * Turns the program's cursor values into Qt cursors, either system shapes or pictures painted on a
 * small transparent pixmap. CursorOf looks in its cache and on a miss calls Make, which picks the
 * system shape or the drawing function. The last two arguments of each drawn cursor are its hot
 * spot, in the same pixel coordinates as the drawing. TBusyCursor goes past the cache and uses
 * Qt's stack of override cursors.
 */
#include "ui/cursors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "base/failure_guard.h"

namespace qv {
namespace {

// The drawings use fixed coordinates for this size, so changing it alone would crop them or leave
// a margin, not scale them.
constexpr int kSize = 32;

// Draws a shape white with a black outline, the way system cursors look on any
// background.
void Outline(QPainter& p, const QPainterPath& path, qreal width = 1.5) {
  // The pen is centred on the path, so half its width lies outside: 0.75 pixels at the default
  // 1.5.
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(path);
}

QPixmap Canvas() {
  QPixmap pm(kSize, kSize);
  // A new pixmap has undefined contents, so it must be cleared before painting.
  pm.fill(Qt::transparent);
  return pm;
}

// A corner radius of half the width gives fully round ends. The bottom should lie inside the palm,
// so that uniting the two leaves no line between them.
QPainterPath Finger(qreal x, qreal top, qreal bottom, qreal w = 4.5) {
  QPainterPath f;
  f.addRoundedRect(QRectF(x, top, w, bottom - top), w / 2, w / 2);
  return f;
}

QCursor OpenHand() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(8, 13, 17, 13), 5, 5);
  // Fingers are 4.5 wide but start 4 apart, so neighbours overlap by half a pixel and merge into
  // one outline.
  hand = hand.united(Finger(8.5, 5, 18)).united(Finger(12.5, 3, 17)).united(Finger(16.5, 3.5, 17));
  hand = hand.united(Finger(20.5, 6, 18));
  QPainterPath thumb;
  thumb.addRoundedRect(QRectF(3, 14, 10, 4.5), 2.2, 2.2);
  QTransform t;
  // The last call acts on the points first: the thumb is moved to the origin, turned by 40 degrees
  // and moved back. This turns it about (8, 18) and lifts its left end.
  t.translate(8, 18);
  t.rotate(40);
  t.translate(-8, -18);
  hand = hand.united(t.map(thumb));
  Outline(p, hand);
  // Painting ends before the pixmap is handed to the cursor, which shares its data.
  p.end();
  return QCursor(pm, 15, 15);
}

QCursor ClosedHand() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(8, 11, 17, 14), 5, 5);
  for (int i = 0; i < 4; ++i) {
    QPainterPath knuckle;
    // The knuckles start at 8.5 and the fist at 11, so only their tops stand out above it.
    knuckle.addEllipse(QRectF(8.5 + i * 4, 8.5, 4.5, 5));
    hand = hand.united(knuckle);
  }
  Outline(p, hand);
  p.setPen(QPen(Qt::black, 1));
  // Uniting the shapes removed the lines between the fingers; these strokes at x 12.5, 16.5 and
  // 20.5 put them back.
  for (int i = 1; i < 4; ++i) p.drawLine(QPointF(8.5 + i * 4, 11), QPointF(8.5 + i * 4, 14));
  p.end();
  return QCursor(pm, 16, 16);
}

// A lens with a handle; sign: 0 none, 1 plus (zoom).
QCursor Magnifier(int sign) {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(19, 19), QPointF(28, 28));
  p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
  // The thinner white line over the black one leaves a dark rim of about 1.25 pixels on each side
  // of the handle.
  p.drawLine(QPointF(19.5, 19.5), QPointF(27.5, 27.5));
  p.setPen(QPen(Qt::black, 2));
  // Partly transparent, so what lies under the lens still shows faintly.
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
  if (sign == 1) {
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    p.drawLine(QPointF(12, 8), QPointF(12, 16));
  }
  p.end();
  return QCursor(pm, 12, 12);
}

QCursor Spot() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(16, 16), 7, 7);
  // The same circle in a thinner black leaves 0.75 pixels of white on both sides, which keeps the
  // ring visible on a dark background.
  p.setPen(QPen(Qt::black, 1.5));
  p.drawEllipse(QPointF(16, 16), 7, 7);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(16, 16), 2, 2);
  p.end();
  return QCursor(pm, 16, 16);
}

QCursor HourGlass() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath glass;
  glass.moveTo(9, 5);
  glass.lineTo(23, 5);
  // The waist runs from x 15.2 to 16.8, so the two halves stay joined by a neck 1.6 pixels wide.
  glass.lineTo(16.8, 16);
  glass.lineTo(23, 27);
  glass.lineTo(9, 27);
  glass.lineTo(15.2, 16);
  glass.closeSubpath();
  Outline(p, glass);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(160, 120, 40));
  QPainterPath sand;
  sand.moveTo(11.5, 25.5);
  sand.lineTo(20.5, 25.5);
  sand.lineTo(16, 20);
  sand.closeSubpath();
  p.drawPath(sand);
  // Drawn last, so the bars cover the top and bottom edges of the glass.
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 4), QPointF(25, 4));
  p.drawLine(QPointF(7, 28), QPointF(25, 28));
  p.end();
  return QCursor(pm, 16, 16);
}

// A pointing hand with the index finger up; its tip is the hot spot.
QCursor FreeHand() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hand;
  hand.addRoundedRect(QRectF(9, 14, 16, 14), 5, 5);
  hand = hand.united(Finger(9.5, 2, 18));
  hand = hand.united(Finger(14, 11, 18)).united(Finger(18, 11.5, 18)).united(Finger(22, 13, 19, 4));
  Outline(p, hand);
  p.end();
  // The index finger spans x 9.5 to 14 and starts at y 2, so this point is at its tip.
  return QCursor(pm, 11, 2);
}

QCursor Swallow() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath bird;
  bird.moveTo(2, 10);
  bird.quadTo(10, 10, 16, 15);
  bird.quadTo(22, 10, 30, 10);
  bird.quadTo(22, 15, 18, 19);
  bird.lineTo(21, 29);
  bird.lineTo(16, 23);
  bird.lineTo(11, 29);
  bird.lineTo(14, 19);
  bird.quadTo(10, 15, 2, 10);
  bird.closeSubpath();
  // A light outline round a dark body, the reverse of Outline, keeps the bird visible on dark
  // backgrounds.
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(QColor(20, 30, 60));
  p.drawPath(bird);
  p.end();
  return QCursor(pm, 16, 15);
}

// A pencil lying from top right to bottom left; the tip is the hot spot.
QCursor Pen() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath pen;
  pen.moveTo(1, 31);
  pen.lineTo(4, 22);
  pen.lineTo(24, 2);
  pen.lineTo(30, 8);
  pen.lineTo(10, 28);
  pen.closeSubpath();
  Outline(p, pen);
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(QPointF(4, 22), QPointF(10, 28));
  p.drawLine(QPointF(20, 6), QPointF(26, 12));
  p.setBrush(Qt::black);
  QPainterPath tip;
  tip.moveTo(1, 31);
  // This and the next point are the midpoints of the two sharpened edges, so the black lead fills
  // half the length of the point.
  tip.lineTo(2.5, 26.5);
  tip.lineTo(5.5, 29.5);
  tip.closeSubpath();
  p.drawPath(tip);
  p.end();
  return QCursor(pm, 1, 31);
}

// A thin cross hair with an open centre, so the pixel under it stays visible.
QCursor Cross() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  // The arms stop at 13 and start again at 19, which leaves the centre at 16 open. Without
  // antialiasing these straight lines stay sharp.
  const QLineF arms[] = {{16, 2, 16, 13}, {16, 19, 16, 30}, {2, 16, 13, 16}, {19, 16, 30, 16}};
  p.setPen(QPen(Qt::white, 3));
  for (const auto& a : arms) p.drawLine(a);
  p.setPen(QPen(Qt::black, 1));
  for (const auto& a : arms) p.drawLine(a);
  p.end();
  return QCursor(pm, 16, 16);
}

// Cross is the system's cross hair and OwnCross the drawn one. An exception from a drawing
// function passes through to CursorOf.
QCursor Make(TMouseCursor c) {
  using enum TMouseCursor;
  switch (c) {
    case Default:
    case Arrow:
      return QCursor(Qt::ArrowCursor);
    case None:
      return QCursor(Qt::BlankCursor);
    case Cross:
      return QCursor(Qt::CrossCursor);
    case IBeam:
      return QCursor(Qt::IBeamCursor);
    case SizeNS:
      return QCursor(Qt::SizeVerCursor);
    case SizeWE:
      return QCursor(Qt::SizeHorCursor);
    case SizeAll:
      return QCursor(Qt::SizeAllCursor);
    case HourGlass:
      return QCursor(Qt::WaitCursor);
    case HandPoint:
      return QCursor(Qt::PointingHandCursor);
    case OpenHand:
      // The enumerators brought in above hide the functions of the same name, so the drawing calls
      // need the qv:: prefix.
      return qv::OpenHand();
    case ClosedHand:
      return qv::ClosedHand();
    case Magnifier:
    case Magnifier2:
      return qv::Magnifier(0);
    case Zoom:
      return qv::Magnifier(1);
    case Spot:
      return qv::Spot();
    case OwnHourGlass:
      return qv::HourGlass();
    case FreeHand:
      return qv::FreeHand();
    case Swallow:
      return qv::Swallow();
    case Pen:
      return qv::Pen();
    case OwnCross:
      return qv::Cross();
  }
  // Reached only by a value that no case lists.
  return QCursor(Qt::ArrowCursor);
}

}  // namespace

QCursor CursorOf(TMouseCursor c) {
  // Pixmaps belong to the GUI thread; the cursors are only made there.
  static QHash<int, QCursor> made;
  auto it = made.find(int(c));
  if (it != made.end()) return *it;
  // A picture that cannot be made leaves the default.
  const QCursor cursor =
      SwallowFailuresOr(QCursor(Qt::ArrowCursor), "CursorOf", [c] { return Make(c); });
  // The fallback arrow is stored as well, so a picture that failed once is not tried again.
  made.insert(int(c), cursor);
  return cursor;
}

TBusyCursor::TBusyCursor() {
  // The cast gives null when there is no application object or only a non-GUI one; the busy cursor
  // then does nothing.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    FActive = true;
  }
}

TBusyCursor::~TBusyCursor() {
  // Each override is pushed on a stack, so nested busy cursors must pop exactly what they pushed;
  // FActive keeps that balance.
  if (FActive) QGuiApplication::restoreOverrideCursor();
}

}  // namespace qv
