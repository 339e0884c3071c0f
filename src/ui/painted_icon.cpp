/*
 * Turns a drawing function into a QIcon through an icon engine that draws again for each request.
 * An enabled icon goes straight onto the caller's painter, scaled from canvas units to the target
 * rectangle; a pixmap request draws on a transparent pixmap of the requested size. Disabled icons
 * take the pixmap route even when painted directly. The engine holds only the drawing and its
 * canvas size, so a clone copies both.
 */
#include "ui/painted_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace qv {

namespace {

class TPaintedIconEngine : public QIconEngine {
 public:
  TPaintedIconEngine(TIconDrawing drawing, QSizeF canvas)
      : FDrawing(std::move(drawing)), FCanvas(canvas) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    if (mode == QIcon::Disabled) {
      // The style's disabled look works on pixmaps: draw one at the painter's density.
      const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
      // At a ratio of 2, a 16 x 16 rect asks for 32 x 32 pixels, which drawPixmap fits back into
      // the 16 x 16 rect.
      painter->drawPixmap(rect, scaledPixmap(rect.size() * dpr, mode, state, dpr));
      return;
    }
    painter->save();
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / FCanvas.width(), rect.height() / FCanvas.height());
    FDrawing(*painter);
    painter->restore();
  }

  // size is in device pixels: QIcon::pixmap(size, ratio) asks for size x ratio.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    if (size.isEmpty()) return QPixmap();
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the pixmap is handed to the style or returned.
      QPainter p(&pm);
      p.scale(size.width() / FCanvas.width(), size.height() / FCanvas.height());
      FDrawing(p);
    }
    if (mode == QIcon::Disabled) {
      if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption opt;
        opt.palette = QApplication::palette();
        const QPixmap disabled = app->style()->generatedIconPixmap(QIcon::Disabled, pm, &opt);
        if (!disabled.isNull()) return disabled;
      }
    }
    return pm;
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
    return pixmap(size, mode, state);
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  bool isNull() override { return !FDrawing; }
  QString key() const override { return QStringLiteral("qv_painted"); }
  QIconEngine* clone() const override { return new TPaintedIconEngine(FDrawing, FCanvas); }

 private:
  TIconDrawing FDrawing;
  QSizeF FCanvas;
};

}  // namespace

QIcon PaintedIcon(TIconDrawing drawing, QSizeF canvasSize) {
  // Both drawing paths divide by the canvas width and height, so an empty size must not reach the
  // engine.
  if (canvasSize.isEmpty()) canvasSize = QSizeF(16, 16);
  // The QIcon takes ownership of the engine.
  return QIcon(new TPaintedIconEngine(std::move(drawing), canvasSize));
}

}  // namespace qv
