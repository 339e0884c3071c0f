// Icons drawn in code. The drawing is kept, not a picture of it: every pixmap Qt asks
// for is drawn afresh at the requested size times the device pixel ratio, so the icons
// stay sharp on dense screens (a 16 x 16 icon at a ratio of 2 is drawn on 32 x 32
// device pixels, not enlarged from 16 x 16).
#pragma once

#include <QIcon>
#include <QSizeF>
#include <functional>

class QPainter;

namespace qv {

// Draws the icon on a canvas of the logical size given to PaintedIcon; the painter is
// scaled to the pixmap being made.
using TIconDrawing = std::function<void(QPainter&)>;

// An icon drawn by drawing on a canvas of canvasSize logical units (16 x 16 for the
// buttons). The disabled look is the style's, made from the drawn pixmap.
QIcon PaintedIcon(TIconDrawing drawing, QSizeF canvasSize = QSizeF(16, 16));

}  // namespace qv
