#include "maker/effect_preview.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/colors.h"
#include "ui/effects/effect_table.h"
#include "ui/event_guard.h"

namespace qv::maker {
namespace {

constexpr int kFrameMs = 33;  // about 30 frames a second

QImage PlainPicture(QColor c) {
  QImage img(320, 240, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// The picture as the slideshow shows it on a screen of this size: centred on the
// background, shrunk to fit when larger (and enlarged when stretching), never distorted.
QImage OnBackground(const QImage& picture, QSize size, QColor background, bool stretch,
                    bool smooth) {
  QImage out(size, QImage::Format_RGB32);
  out.fill(background);
  if (picture.isNull()) return out;
  QSize fitted = picture.size();
  if (stretch || fitted.width() > size.width() || fitted.height() > size.height())
    fitted = picture.size().scaled(size, Qt::KeepAspectRatio);
  fitted = fitted.expandedTo(QSize(1, 1));
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  const QRect at(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
                 fitted);
  p.drawImage(at, picture);
  return out;
}

}  // namespace

TEffectPreview::TEffectPreview(QWidget* parent) : QWidget(parent), FTimer(new QTimer(this)) {
  FTimer->setInterval(kFrameMs);
  connect(FTimer, &QTimer::timeout, this, [this] { GuardEvent("TEffectPreview::Tick", [&] { update(); }); });
  setAttribute(Qt::WA_OpaquePaintEvent);
  FFirst = PlainPicture(QColor(40, 44, 52));
  FSecond = PlainPicture(QColor(225, 222, 210));
}

TEffectPreview::~TEffectPreview() = default;

void TEffectPreview::SetPictures(const QImage& first, const QImage& second) {
  FFirst = first.isNull() ? PlainPicture(QColor(40, 44, 52)) : first;
  FSecond = second.isNull() ? PlainPicture(QColor(225, 222, 210)) : second;
  FDirty = true;
  Restart();
}

void TEffectPreview::SetEffect(int listNumber) {
  if (listNumber == FEffect) return;
  FEffect = listNumber;
  ++FSeed;
  Restart();
}

void TEffectPreview::SetShowSettings(const TSSExeSettings& s) {
  const QColor bg = ColorFromTColor(s.SS_BColor);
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
  if (EffectCodeOfListNumber(FEffect) == 0) return 0;
  return std::max(0, EffectDurationMs(FEffect, FSpeed));
}

void TEffectPreview::Rebuild() const {
  const QSize s = size().expandedTo(QSize(1, 1));
  if (!FDirty && FFrom.size() == s) return;
  FFrom = OnBackground(FFirst, s, FBackground, FStretch, FSmooth);
  FTo = OnBackground(FSecond, s, FBackground, FStretch, FSmooth);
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
  const int64_t cycle = 2 * kPauseMs + duration;
  const int64_t t = ((ms % cycle) + cycle) % cycle;
  if (t < kPauseMs) return Frame(0);
  if (t >= kPauseMs + duration) return Frame(1);
  return Frame(double(t - kPauseMs) / duration);
}

QSize TEffectPreview::sizeHint() const { return QSize(256, 144); }
QSize TEffectPreview::minimumSizeHint() const { return QSize(160, 90); }

void TEffectPreview::paintEvent(QPaintEvent*) {
  GuardEvent("TEffectPreview::paintEvent", [&] {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), FClock.isValid() ? FrameAt(FClock.elapsed()) : Frame(0));
  });
}

void TEffectPreview::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Restart();
  FTimer->start();
}

void TEffectPreview::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  FTimer->stop();  // nothing to animate while nobody sees it
}

void TEffectPreview::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FDirty = true;
}

void TEffectPreview::Restart() {
  FClock.restart();
  update();
}

}  // namespace qv::maker
