/*
 * Renders one slide at the full size of the imagined screen, keeps it in FCache, and scales it
 * into the widget at each paint. Painting goes from paintEvent through Shown to Screen, and Screen
 * composes a new frame only when the cache is null. A setter that changes the picture, the
 * settings or the screen size must therefore empty FCache before asking for a repaint. Resizing
 * the widget repeats just the scaling.
 */
#include "maker/caption_preview.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "app/kestrin_utils.h"
#include "app/settings_json.h"
#include "app/stored_image.h"
#include "compose/slide_compositor.h"
#include "picture/picture_source.h"
#include "ui/event_guard.h"

namespace qv::maker {
namespace {

// The whole part counts days from 1899-12-30, the fraction is the time of day: 0.38024305556 of
// 86400 seconds is 32853, or 9 h 7 min 33 s.
constexpr double kExampleDate = 45426.38024305556;  // 2024-05-14 09:07:33

QImage GreyPicture() {
  QImage img(1024, 768, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, img.height());
  g.setColorAt(0, QColor(120, 128, 136));
  g.setColorAt(1, QColor(70, 76, 82));
  p.fillRect(img.rect(), g);
  return img;
}

}  // namespace

TCaptionPreview::TCaptionPreview(QWidget* parent)
    : QWidget(parent), FSettings(DefaultShowSettings()) {
  FScreen = QSize(1280, 720);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    if (s.width() > 0 && s.height() > 0) FScreen = s;
  }
  // Until the maker gives a picture: a grey one with a name and dates, so the default
  // caption ("($C2)  ($H1)") has something to show.
  FPicture = GreyPicture();
  FFacts.Width = FPicture.width();
  FFacts.Height = FPicture.height();
  FFacts.Decoded = true;
  FStoredName = "IMG_0012.JPG";
  FFileDate = FExifDate = kExampleDate;
  // Qt no longer clears the widget before painting. That works because Shown fills its whole
  // image, the margins included.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TCaptionPreview::~TCaptionPreview() = default;

void TCaptionPreview::SetPicture(const QImage& picture, const TPictureFacts& facts,
                                 const std::string& storedName, double fileDateTime,
                                 double exifDateTime) {
  FPicture = picture.isNull() ? GreyPicture() : picture;
  FFacts = facts;
  // Only the size is replaced, by the grey picture's 1024 x 768. The other facts stay as the
  // caller gave them.
  if (picture.isNull()) {
    FFacts.Width = FPicture.width();
    FFacts.Height = FPicture.height();
  }
  FStoredName = storedName;
  FFileDate = fileDateTime;
  FExifDate = exifDateTime;
  FCache = QImage();
  update();
}

void TCaptionPreview::SetShowSettings(const TSSExeSettings& s) {
  // Equal settings keep the cached frame and cost no repaint.
  if (s == FSettings) return;
  FSettings = s;
  FCache = QImage();
  update();
}

void TCaptionPreview::SetScreenSize(QSize size) {
  FScreen = size.expandedTo(QSize(1, 1));
  FCache = QImage();
  updateGeometry();
  update();
}

QImage TCaptionPreview::Screen() const {
  if (!FCache.isNull()) return FCache;
  // The show's own frame at the screen's size: the picture fitted, the caption step.
  TPictureDocument doc;
  doc.Read = true;
  doc.Image = FPicture;
  doc.Facts = FFacts;
  doc.Facts.Decoded = !FPicture.isNull();
  doc.Stored.FileName = FStoredName;
  doc.Stored.FileDateTime = FFileDate;
  doc.Stored.ExifDateTime = FExifDate;
  // The compositor lives for this one frame, while the caption font belongs to the widget and is
  // handed to the next compositor again.
  TFrameCompositor frames(FSettings, GetOSClass(), FScreen, &FCaptionFont);
  FCache = frames.Slide(&doc);
  FCache.setDevicePixelRatio(1);
  return FCache;
}

QImage TCaptionPreview::Shown() const {
  const QImage screen = Screen();
  const QSize s = size().expandedTo(QSize(1, 1));
  QImage out(s, QImage::Format_RGB32);
  out.fill(palette().color(QPalette::Window));
  // A 1920 x 1080 screen in a 400 x 240 widget becomes 400 x 225 and starts at y = 7. The lower
  // bound of one pixel keeps a very long, thin screen from vanishing.
  const QSize fitted = screen.size().scaled(s, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(
      QRect(QPoint((s.width() - fitted.width()) / 2, (s.height() - fitted.height()) / 2), fitted),
      screen);
  return out;
}

QSize TCaptionPreview::sizeHint() const {
  return QSize(400, 240);
}
QSize TCaptionPreview::minimumSizeHint() const {
  return QSize(160, 100);
}

void TCaptionPreview::paintEvent(QPaintEvent*) {
  GuardEvent("TCaptionPreview::paintEvent", [&] {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), Shown());
  });
}

}  // namespace qv::maker
