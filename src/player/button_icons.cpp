/*
 * Paints the button pictures as vector shapes in a 16-unit square. MakeButtonIcon hands
 * PaintedIcon a callback holding the kind, and Draw sets one shared outline pen, then lets the
 * kind's case replace pen and brush as its shapes need. Later shapes cover earlier ones, so the
 * drawing order matters.
 */
#include "player/button_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/painted_icon.h"

namespace qv {

namespace {

const QColor kInk(0x2f, 0x5f, 0xa8);
const QColor kFill(0x4f, 0x8f, 0xe0);
const QColor kPaper(0xfb, 0xfb, 0xfb);

// Draws the icon on a 16 x 16 canvas (the painter is scaled to the pixmap drawn).
void Draw(QPainter& p, TButtonIcon kind) {
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(kInk, 1.2);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // Without a default, a kind that has no case here leaves the canvas blank.
  switch (kind) {
    case TButtonIcon::Play: {
      // A round badge with a play triangle.
      p.setBrush(kFill);
      // The 1.2 pen adds 0.6 on each side, so the circle spans 0.4 to 15.6 and is not clipped.
      p.drawEllipse(QRectF(1, 1, 14, 14));
      QPainterPath tri;
      tri.moveTo(6.2, 4.5);
      tri.lineTo(11.8, 8);
      tri.lineTo(6.2, 11.5);
      tri.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPath(tri);
      break;
    }
    case TButtonIcon::Browse: {
      // A framed landscape: sky, sun and hills.
      p.setBrush(kPaper);
      p.drawRoundedRect(QRectF(1, 2.5, 14, 11), 1.5, 1.5);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xf2, 0xb1, 0x34));
      p.drawEllipse(QRectF(9.5, 4.3, 3, 3));
      QPainterPath hills;
      // The hills' base at 12.8 stays just above the frame stroke's inner edge (13.5 - 0.6 =
      // 12.9).
      hills.moveTo(1.8, 12.8);
      hills.lineTo(5.5, 7.5);
      hills.lineTo(8.5, 11);
      hills.lineTo(10.5, 9);
      hills.lineTo(14.2, 12.8);
      hills.closeSubpath();
      p.setBrush(QColor(0x3c, 0x9a, 0x52));
      p.drawPath(hills);
      break;
    }
    case TButtonIcon::Export: {
      // A folder with an arrow leaving it.
      QPainterPath folder;
      folder.moveTo(1, 4);
      folder.lineTo(5.5, 4);
      folder.lineTo(7, 5.5);
      folder.lineTo(13, 5.5);
      folder.lineTo(13, 14);
      folder.lineTo(1, 14);
      folder.closeSubpath();
      p.setBrush(QColor(0xf2, 0xc2, 0x4e));
      p.setPen(QPen(QColor(0xa8, 0x7a, 0x12), 1));
      p.drawPath(folder);
      QPen arrow(kInk, 1.8);
      arrow.setCapStyle(Qt::RoundCap);
      arrow.setJoinStyle(Qt::RoundJoin);
      p.setPen(arrow);
      p.setBrush(Qt::NoBrush);
      // The shaft starts inside the folder and crosses its top edge (y 5.5) at x 11.5, which makes
      // the arrow seem to leave.
      p.drawLine(QPointF(6, 11), QPointF(13.5, 3.5));
      p.drawPolyline(QPolygonF({QPointF(9.5, 2.5), QPointF(14, 2), QPointF(13.5, 6.5)}));
      break;
    }
  }
}

}  // namespace

QIcon MakeButtonIcon(TButtonIcon kind) {
  return PaintedIcon([kind](QPainter& p) { Draw(p, kind); });
}

}  // namespace qv
