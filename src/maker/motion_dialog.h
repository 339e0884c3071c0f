// "Set motion…": a picture's own pan and zoom set by hand. The picture is shown fitted
// with its two rectangles — where the move starts and where it ends — each dragged by
// its inside and resized by its corners (always in the picture's proportions, inside
// the picture, never smaller than the deepest zoom allows). Play shows the move at the
// speed of the show; Automatic goes back to the default move.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <optional>

#include "app/slide_motion.h"
#include "maker/motion_edit.h"

class QPushButton;
class QTimer;

namespace qv::maker {

// The picture and the two rectangles, or the move playing.
class TMotionCanvas : public QWidget {
  Q_OBJECT
 public:
  enum TWhich { Start, End };

  explicit TMotionCanvas(const QImage& picture, QWidget* parent = nullptr);

  void SetMotion(const TSlideMotion& motion);
  const TSlideMotion& Motion() const { return FMotion; }
  // Where the picture and a rectangle stand on the widget.
  QRectF PictureRect() const;
  QRectF RectOnWidget(TWhich which) const;

  // Plays the move over durationMs once (the rectangles come back at its end); stops a
  // move playing.
  void Play(double durationMs);
  void Stop();
  bool Playing() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The user dragged a rectangle.
  void Edited();
  void PlayingChanged(bool playing);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  TMotionRect& RectOf(TWhich which) { return which == Start ? FMotion.Start : FMotion.End; }
  // What a point of the widget grabs: the end rectangle first (it is drawn on top).
  std::pair<TWhich, TMotionHandle> HandleAt(QPointF at) const;

  QImage FPicture;
  TSlideMotion FMotion;
  // The drag under way: which rectangle, which part, where it began.
  TWhich FDragged = End;
  TMotionHandle FHandle = TMotionHandle::None;
  QPointF FPressedAt;
  TMotionRect FPressedRect;
  QTimer* FTimer = nullptr;
  QElapsedTimer FClock;
  double FDurationMs = 0;
};

class TMotionDialog : public QDialog {
  Q_OBJECT
 public:
  // own: the picture's own move (none: it follows the default move, automatic);
  // slideMs: how long the slide is on the screen.
  TMotionDialog(const QImage& picture, const std::optional<TSlideMotion>& own,
                const TSlideMotion& automatic, double slideMs, QWidget* parent = nullptr);

  // The move to keep: none for the default move.
  std::optional<TSlideMotion> Motion() const;

  TMotionCanvas* Canvas() const { return FCanvas; }
  QPushButton* PlayButton() const { return FPlay; }
  QPushButton* AutomaticButton() const { return FAutomatic; }

 private:
  TMotionCanvas* FCanvas = nullptr;
  QPushButton* FPlay = nullptr;
  QPushButton* FAutomatic = nullptr;
  TSlideMotion FDefault;
  bool FOwn = false;
  double FSlideMs = 0;
};

}  // namespace qv::maker
