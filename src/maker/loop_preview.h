// The base of the settings panel's moving previews: a picture drawn about 30 times a
// second while the preview is visible and playing, from a clock that starts again when
// it is shown or restarted; nothing runs while nobody sees it.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <cstdint>

class QTimer;

namespace qv::maker {

class TLoopPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TLoopPreview(QWidget* parent = nullptr);

  // What the widget shows ms after the loop started.
  virtual QImage FrameAt(int64_t ms) const = 0;

 protected:
  // Off: the first frame stands and no timer runs.
  void SetPlaying(bool on);
  bool Playing() const { return FPlaying; }
  // The loop starts again from its first frame.
  void Restart();

  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QTimer* FTimer = nullptr;
  QElapsedTimer FClock;
  bool FPlaying = true;
};

}  // namespace qv::maker
