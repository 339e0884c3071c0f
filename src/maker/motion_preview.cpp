/*
 * Draws a slide's pan and zoom as a looping picture of the show's screen, scaled into the widget.
 * The setters store the picture, its move, the settings and the screen size, and FrameAt builds a
 * frame from that state and the time it is given. The move and its length are worked out anew for
 * each frame, so a changed setting needs no cached value refreshed.
 */
#include "maker/motion_preview.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "app/settings_json.h"
#include "compose/colors.h"
#include "compose/slide_compositor.h"
#include "maker/motion_edit.h"
#include "show/motion_curve.h"

namespace qv::maker {
namespace {

QImage GreyPicture() {
  QImage img(1024, 768, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, img.width(), img.height());
  g.setColorAt(0, QColor(130, 138, 146));
  g.setColorAt(1, QColor(60, 66, 72));
  p.fillRect(img.rect(), g);
  return img;
}

}  // namespace

void DrawMotionPart(QPainter& p, const QRectF& target, const QImage& picture,
                    const TMotionRect& shown) {
  // Left in fractional pixels, so a slow move glides instead of jumping: X = 0.1004 of a picture
  // 1000 wide starts at 100.4.
  const QRectF source(shown.X * picture.width(), shown.Y * picture.height(),
                      shown.W * picture.width(), shown.H * picture.height());
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(target, picture, source);
  p.restore();
}

TMotionPreview::TMotionPreview(QWidget* parent)
    : TLoopPreview(parent), FPicture(GreyPicture()), FSettings(DefaultShowSettings()) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    if (s.width() > 0 && s.height() > 0) FScreen = s;
  }
  SetPlaying(false);
}

TMotionPreview::~TMotionPreview() = default;

void TMotionPreview::SetPicture(const QImage& picture, const std::optional<TSlideMotion>& own,
                                int index, const std::optional<TMotionRect>& focus) {
  FPicture = picture.isNull() ? GreyPicture() : picture;
  // The focus serves the default move, so it is dropped when the picture has its own.
  FStored = {own, own ? std::nullopt : focus};
  FIndex = std::max(0, index);
  Restart();
}

void TMotionPreview::SetShowSettings(const TSSExeSettings& s) {
  if (s == FSettings) return;
  // The loop starts again only when the slide's time changes; a new background colour just
  // repaints, without a jump in the move.
  const bool restart = SlideOnScreenMs(s) != SlideOnScreenMs(FSettings);
  FSettings = s;
  if (restart) Restart();
  update();
}

void TMotionPreview::SetMotionOn(bool on) {
  SetPlaying(on);
}

void TMotionPreview::SetScreenSize(QSize size) {
  // At least 1 x 1, because FrameAt divides by both sides.
  FScreen = size.expandedTo(QSize(1, 1));
  updateGeometry();
  update();
}

double TMotionPreview::DurationMs() const {
  return SlideOnScreenMs(FSettings);
}

TSlideMotion TMotionPreview::Motion() const {
  if (!Playing()) return TSlideMotion();
  // The slideshow's own choice: the picture's own rectangles, else its default move
  // (around its faces).
  return SlideMotionOf(FStored, FPicture.width(), FPicture.height(), FScreen, DurationMs(), FIndex);
}

QImage TMotionPreview::FrameAt(int64_t ms) const {
  const QSize s = size().expandedTo(QSize(1, 1));
  QImage out(s, QImage::Format_RGB32);
  out.fill(palette().color(QPalette::Window));
  QPainter p(&out);
  // The screen, scaled into the widget; on it the picture where the slideshow puts it
  // (shrunk to fit when larger, enlarged when stretching, centred).
  const double k =
      std::min(double(s.width()) / FScreen.width(), double(s.height()) / FScreen.height());
  // A 1280 x 720 screen in a 400 x 240 widget gives k = 0.3125, so it is drawn 400 x 225 with 7.5
  // pixels free above and below.
  const QSizeF screen(FScreen.width() * k, FScreen.height() * k);
  const QRectF screenRect(
      QPointF((s.width() - screen.width()) / 2, (s.height() - screen.height()) / 2), screen);
  p.fillRect(screenRect, ColorFromTColor(FSettings.SS_BColor));
  QSizeF onScreen = FPicture.size();
  if (FSettings.SS_Stretch || onScreen.width() > FScreen.width() ||
      onScreen.height() > FScreen.height())
    onScreen = onScreen.scaled(QSizeF(FScreen), Qt::KeepAspectRatio);
  // The size is settled in screen pixels before k applies: on that screen a 640 x 360 picture, not
  // stretched, is drawn 200 x 112.5.
  const QSizeF shown = onScreen * k;
  const QRectF target(screenRect.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
  const double duration = DurationMs();
  const double period = duration + kPauseMs;
  // The remainder makes the loop and the minimum holds the end during the pause. With a move of
  // 5000 ms the period is 5700: 5300 shows the end, 5900 shows 200 ms into the next round.
  const double t = std::min(std::fmod(std::max(double(ms), 0.0), period), duration);
  DrawMotionPart(p, target, FPicture, MotionAt(Motion(), t, duration));
  return out;
}

QSize TMotionPreview::sizeHint() const {
  return QSize(400, 240);
}
QSize TMotionPreview::minimumSizeHint() const {
  return QSize(160, 100);
}

}  // namespace qv::maker
