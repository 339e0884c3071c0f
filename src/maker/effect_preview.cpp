/*
 * Turns the loop's time into a frame of one transition: FrameAt finds the progress, and Frame has
 * the effect rendered between FFrom and FTo. Rebuild prepares those two images only when FDirty is
 * set or the size differs, so a normal tick pays for the effect alone. Whatever changes their
 * content must set FDirty; a new effect or speed only restarts the loop.
 */
#include "maker/effect_preview.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "compose/colors.h"
#include "ui/effects/effect_table.h"

namespace qv::maker {
namespace {

// Stand-ins for missing pictures: plain colours that fill the screen.
const QColor kPlainFirst(40, 44, 52);
const QColor kPlainSecond(225, 222, 210);

// The picture as the slideshow shows it on a screen, the screen scaled into size: centred
// on the background, shrunk to fit the screen when larger (and enlarged when
// stretching), never distorted.
QImage OnBackground(const QImage& picture, QColor plain, QSize size, QSize screen,
                    QColor background, bool stretch, bool smooth) {
  QImage out(size, QImage::Format_RGB32);
  out.fill(picture.isNull() ? plain : background);
  if (picture.isNull()) return out;
  QSizeF onScreen = picture.size();
  // A picture too large in either direction is fitted to the screen. A smaller one keeps its own
  // pixel size unless stretching is on.
  if (stretch || onScreen.width() > screen.width() || onScreen.height() > screen.height())
    onScreen = QSizeF(picture.size()).scaled(QSizeF(screen), Qt::KeepAspectRatio);
  // The factor from screen to preview. A 1920 x 1080 screen in 360 x 160 gives min(0.1875, 0.148)
  // = 0.148. A 4000 x 3000 picture is 1440 x 1080 on that screen and 213 x 160 here, while an
  // unstretched 800 x 600 one is 119 x 89.
  const double k =
      std::min(double(size.width()) / screen.width(), double(size.height()) / screen.height());
  const QSize shown =
      QSize(int(std::lround(onScreen.width() * k)), int(std::lround(onScreen.height() * k)))
          .expandedTo(QSize(1, 1));
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  p.drawImage(
      QRect(QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2),
            shown),
      picture);
  return out;
}

}  // namespace

TEffectPreview::TEffectPreview(QWidget* parent) : TLoopPreview(parent) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->geometry().size();
    if (size.width() > 0 && size.height() > 0) FScreen = size;
  }
}

void TEffectPreview::SetScreenSize(QSize size) {
  FScreen = size.expandedTo(QSize(1, 1));
  FDirty = true;
  update();
}

TEffectPreview::~TEffectPreview() = default;

void TEffectPreview::SetPictures(const QImage& first, const QImage& second) {
  FFirst = first;
  FSecond = second;
  FDirty = true;
  Restart();
}

void TEffectPreview::SetEffect(int listNumber) {
  if (listNumber == FEffect) return;
  FEffect = listNumber;
  // The seed changes with the effect and then stays, so all frames of a run are rendered from the
  // same one.
  ++FSeed;
  Restart();
}

void TEffectPreview::SetShowSettings(const TSSExeSettings& s) {
  const QColor bg = ColorFromTColor(s.SS_BColor);
  // The comparisons must come before the fields are overwritten. Speed is left out because it
  // alters the timing and not the prepared pictures.
  if (bg != FBackground || s.SS_Stretch != FStretch || s.SS_Smooth != FSmooth) FDirty = true;
  const bool restart = s.SS_TransitionalTime != FSpeed;
  FBackground = bg;
  FStretch = s.SS_Stretch;
  FSmooth = s.SS_Smooth;
  FSpeed = s.SS_TransitionalTime;
  if (restart) Restart();
  update();
}

int TEffectPreview::DurationMs() const {
  // A duration of 0 makes FrameAt stay on the first picture.
  if (EffectCodeOfListNumber(FEffect) == 0) return 0;
  return std::max(0, EffectDurationMs(FEffect, FSpeed));
}

void TEffectPreview::Rebuild() const {
  const QSize s = size().expandedTo(QSize(1, 1));
  if (!FDirty && FFrom.size() == s) return;
  FFrom = OnBackground(FFirst, kPlainFirst, s, FScreen, FBackground, FStretch, FSmooth);
  FTo = OnBackground(FSecond, kPlainSecond, s, FScreen, FBackground, FStretch, FSmooth);
  FDirty = false;
}

QImage TEffectPreview::Frame(double progress) const {
  Rebuild();
  const int code = EffectCodeOfListNumber(FEffect);
  if (code == 0) return FFrom;
  QImage out;
  RenderEffectFrame(code, FFrom, FTo, std::clamp(progress, 0.0, 1.0), FSeed, out);
  return out;
}

QImage TEffectPreview::FrameAt(int64_t ms) const {
  const int duration = DurationMs();
  if (duration <= 0) return Frame(0);
  // With a transition of 1000 ms the cycle is 2800: the first picture until 900, the transition
  // until 1900, then the second. At 4000 ms t is 1200, which is progress 0.3.
  const int64_t cycle = 2 * kPauseMs + duration;
  // The remainder of a negative time is negative in C++; adding the cycle brings it back into
  // range, so -100 becomes 2700.
  const int64_t t = ((ms % cycle) + cycle) % cycle;
  if (t < kPauseMs) return Frame(0);
  if (t >= kPauseMs + duration) return Frame(1);
  return Frame(double(t - kPauseMs) / duration);
}

QSize TEffectPreview::sizeHint() const {
  return QSize(360, 160);
}
QSize TEffectPreview::minimumSizeHint() const {
  return QSize(160, 90);
}

void TEffectPreview::resizeEvent(QResizeEvent* e) {
  TLoopPreview::resizeEvent(e);
  FDirty = true;
}

}  // namespace qv::maker
