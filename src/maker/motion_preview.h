// The pan and zoom preview of the "Playing" tab: the selected picture on the show's
// screen, scaled into the widget, playing its move in a loop at the real speed (the
// picture's own move when it has one, the default move otherwise) while the show's
// motion is on; the still picture while it is off.
#pragma once

#include <QImage>
#include <optional>

#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "maker/loop_preview.h"

namespace qv::maker {

// Draws the part `shown` (fractions of the picture) of picture into target, at
// sub-pixel positions and smoothly scaled, as the moving slide shows it.
void DrawMotionPart(QPainter& p, const QRectF& target, const QImage& picture,
                    const TMotionRect& shown);

class TMotionPreview : public TLoopPreview {
  Q_OBJECT
 public:
  // How long the end of the move stands before the loop starts again.
  static constexpr int kPauseMs = 700;

  explicit TMotionPreview(QWidget* parent = nullptr);
  ~TMotionPreview() override;

  // The picture (null: a plain grey one), its own move (none: the default move), its
  // position in the show (the default moves vary from slide to slide) and the focus the
  // default move keeps in sight (the faces found in it).
  void SetPicture(const QImage& picture, const std::optional<TSlideMotion>& own, int index,
                  const std::optional<TMotionRect>& focus = std::nullopt);
  void SetShowSettings(const TSSExeSettings& s);
  void SetMotionOn(bool on);
  bool MotionOn() const { return Playing(); }
  // The screen the show is imagined on, in pixels (the primary screen's by default).
  void SetScreenSize(QSize size);

  // The move played (the still picture's whole when off) and its length in ms.
  TSlideMotion Motion() const;
  double DurationMs() const;
  // What the widget shows ms into the loop.
  QImage FrameAt(int64_t ms) const override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QImage FPicture;
  TStoredMotion FStored;
  int FIndex = 0;
  TSSExeSettings FSettings;
  QSize FScreen{1280, 720};
};

}  // namespace qv::maker
