// The transition preview: one effect played over two pictures in a loop — a pause on
// the first picture, the transition over its real duration, a pause on the second —
// drawn by the effects library as the slideshow draws it.
#pragma once

#include <QImage>
#include <cstdint>

#include "app/settings_record.h"
#include "maker/loop_preview.h"

namespace qv::maker {

class TEffectPreview : public TLoopPreview {
  Q_OBJECT
 public:
  // How long each picture stands still between two runs of the transition.
  static constexpr int kPauseMs = 900;

  explicit TEffectPreview(QWidget* parent = nullptr);
  ~TEffectPreview() override;

  // The two pictures (null: a plain dark and a plain light picture).
  void SetPictures(const QImage& first, const QImage& second);
  // The effect (list number 1 ... 156; anything else: no effect, the first picture stays).
  void SetEffect(int listNumber);
  int Effect() const { return FEffect; }
  // What the frames depend on besides the pictures: the speed step, the background
  // colour, stretching of small pictures and smooth scaling.
  void SetShowSettings(const TSSExeSettings& s);
  // The screen the show is imagined on, in pixels (the primary screen's by default):
  // pictures smaller than it stay small.
  void SetScreenSize(QSize size);
  // The transition's length in ms at the present speed (0 without an effect).
  int DurationMs() const;

  // The frame at progress 0 ... 1 of the transition at the preview's size (size()).
  QImage Frame(double progress) const;
  // The frame the loop shows at ms since it started.
  QImage FrameAt(int64_t ms) const override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The two pictures placed on the show's background at the preview's size.
  void Rebuild() const;

  QImage FFirst, FSecond;
  int FEffect = 1;
  int FSpeed = 1;
  QColor FBackground = Qt::black;
  bool FStretch = false;
  bool FSmooth = true;
  uint32_t FSeed = 1;
  QSize FScreen{1280, 720};
  mutable QImage FFrom, FTo;  // the pictures on the background at the preview's size
  mutable bool FDirty = true;
};

}  // namespace qv::maker
