/*
 * Lets the user set a slide's pan and zoom by dragging two rectangles over the fitted picture, and
 * plays the result. The canvas keeps both rectangles as fractions of the picture: mouse distances
 * are divided by the fitted picture's size on the way in and multiplied by it for painting, so
 * resizing the widget changes no stored value. A press records the rectangle and the point, and
 * each move until the release reckons from that record. The dialog adds a flag telling whether the
 * canvas's move is the picture's own: an edit sets it, Automatic clears it and Motion() reads it.
 */
#include "maker/motion_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "maker/motion_preview.h"
#include "show/motion_curve.h"
#include "ui/event_guard.h"

namespace qv::maker {
namespace {

constexpr int kFrameMs = 33;      // about 30 frames a second
constexpr double kReachPx = 10;   // how near a corner the pointer grabs it
// Kept above kReachPx, so the grab zone of a corner at the picture's edge lies wholly inside the
// widget.
constexpr double kMarginPx = 12;  // around the picture, so the corners are easy to reach
// The rectangles' colours: the start green, the end orange.
const QColor kStartColor(40, 200, 80);
const QColor kEndColor(255, 140, 30);

}  // namespace

TMotionCanvas::TMotionCanvas(const QImage& picture, QWidget* parent)
    : QWidget(parent), FPicture(picture), FTimer(new QTimer(this)) {
  // A null picture is replaced by a grey one, so there is still something with a size to fit, draw
  // and drag on.
  if (FPicture.isNull()) {
    FPicture = QImage(640, 480, QImage::Format_RGB32);
    FPicture.fill(QColor(100, 106, 112));
  }
  FTimer->setInterval(kFrameMs);
  connect(FTimer, &QTimer::timeout, this, [this] {
    GuardEvent("TMotionCanvas::timer", [&] {
      // Two frames of grace leave time to paint the end of the move before the rectangles come
      // back: a move of 5000 ms stops at the first tick after 5066 ms.
      if (FClock.elapsed() > FDurationMs + 2 * kFrameMs) Stop();
      update();
    });
  });
  // Without tracking, Qt sends moves only while a button is down, and the cursor could not show
  // what a press would grab.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Shown as given; a rectangle is made proportional when it is dragged.
void TMotionCanvas::SetMotion(const TSlideMotion& motion) {
  // Edited is not emitted here, so the dialog can load a move without it counting as the user's.
  FMotion = motion;
  update();
}

// Fits and centres the picture in the widget less its margins: in a widget of 664 x 504 the room
// is 640 x 480, and a 4:3 picture fills it from (12, 12). The room is at least 1 x 1 even in a
// tiny widget, because the hit test and the drag divide by the resulting size.
QRectF TMotionCanvas::PictureRect() const {
  const QSizeF room(std::max(1.0, width() - 2 * kMarginPx),
                    std::max(1.0, height() - 2 * kMarginPx));
  const QSizeF shown = QSizeF(FPicture.size()).scaled(room, Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

// With the picture at (12, 12) and 640 wide, X = 0.25 and W = 0.5 give a left edge at 172 and a
// width of 320.
QRectF TMotionCanvas::RectOnWidget(TWhich which) const {
  const TMotionRect& r = which == Start ? FMotion.Start : FMotion.End;
  const QRectF pic = PictureRect();
  return QRectF(pic.x() + r.X * pic.width(), pic.y() + r.Y * pic.height(), r.W * pic.width(),
                r.H * pic.height());
}

// Ends a drag under way, since moves with the button still held would go on changing the rectangle
// during playback. Called while playing, it starts the move again from its beginning.
void TMotionCanvas::Play(double durationMs) {
  FDurationMs = std::max(1.0, durationMs);
  FHandle = TMotionHandle::None;
  FClock.restart();
  FTimer->start();
  update();
  emit PlayingChanged(true);
}

void TMotionCanvas::Stop() {
  if (!FTimer->isActive()) return;
  // Playing() reports whether this timer runs, so it stops before the repaint and the signal that
  // depend on the answer.
  FTimer->stop();
  update();
  emit PlayingChanged(false);
}

bool TMotionCanvas::Playing() const {
  return FTimer->isActive();
}

QSize TMotionCanvas::sizeHint() const {
  return QSize(640, 480);
}
QSize TMotionCanvas::minimumSizeHint() const {
  return QSize(240, 180);
}

// The reach is converted for each axis, so the zone stays square on the screen: 10 pixels on a 640
// x 480 picture are about 0.016 across and 0.021 down. The first rectangle hit wins, so the inside
// of the end rectangle hides a start corner beneath it.
std::pair<TMotionCanvas::TWhich, TMotionHandle> TMotionCanvas::HandleAt(QPointF at) const {
  const QRectF pic = PictureRect();
  const double x = (at.x() - pic.x()) / pic.width(), y = (at.y() - pic.y()) / pic.height();
  const double reachX = kReachPx / pic.width(), reachY = kReachPx / pic.height();
  for (TWhich which : {End, Start}) {
    const TMotionHandle h =
        MotionHandleAt(which == Start ? FMotion.Start : FMotion.End, x, y, reachX, reachY);
    if (h != TMotionHandle::None) return {which, h};
  }
  return {End, TMotionHandle::None};
}

void TMotionCanvas::paintEvent(QPaintEvent*) {
  GuardEvent("TMotionCanvas::paintEvent", [&] {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF pic = PictureRect();
    if (Playing()) {
      // The move as the screen shows it: the moving part filling the picture's place.
      DrawMotionPart(p, pic, FPicture, MotionAt(FMotion, double(FClock.elapsed()), FDurationMs));
      return;
    }
    DrawMotionPart(p, pic, FPicture, TMotionRect());
    p.setRenderHint(QPainter::Antialiasing, true);
    const struct {
      TWhich Which;
      QColor Color;
      QString Label;
    } rects[] = {{Start, kStartColor, tr("Start")}, {End, kEndColor, tr("End")}};
    // The later entry is painted on top; HandleAt searches in the opposite order, and the two have
    // to stay matched.
    for (const auto& r : rects) {
      const QRectF box = RectOnWidget(r.Which);
      p.setPen(QPen(r.Color, 2));
      p.setBrush(Qt::NoBrush);
      // Drawn one pixel inwards, so the outer edge of the two-pixel line falls on the rectangle's
      // true edge.
      p.drawRect(box.adjusted(1, 1, -1, -1));
      p.setBrush(r.Color);
      for (QPointF c : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        p.drawRect(QRectF(c - QPointF(4, 4), QSizeF(8, 8)));
      // The label in its own colour, inside the rectangle's top left (the end's at the
      // bottom, so both read when the rectangles meet).
      const QFontMetricsF fm(font());
      const QSizeF tag(fm.horizontalAdvance(r.Label) + 10, fm.height() + 4);
      const QPointF at = r.Which == Start ? box.topLeft() + QPointF(6, 6)
                                          : box.bottomLeft() + QPointF(6, -6 - tag.height());
      p.fillRect(QRectF(at, tag), r.Color);
      p.setPen(Qt::black);
      p.drawText(QRectF(at, tag), Qt::AlignCenter, r.Label);
    }
  });
}

void TMotionCanvas::mousePressEvent(QMouseEvent* e) {
  GuardEvent("TMotionCanvas::mousePressEvent", [&] {
    if (e->button() != Qt::LeftButton || Playing()) return;
    const auto [which, handle] = HandleAt(e->position());
    FDragged = which;
    FHandle = handle;
    FPressedAt = e->position();
    // Kept unchanged during the drag. Reckoning from it and the whole distance, not from the last
    // event, lets a rectangle pushed against an edge follow the pointer properly when it comes
    // back.
    FPressedRect = RectOf(which);
  });
}

void TMotionCanvas::mouseMoveEvent(QMouseEvent* e) {
  GuardEvent("TMotionCanvas::mouseMoveEvent", [&] {
    if (FHandle == TMotionHandle::None || !(e->buttons() & Qt::LeftButton)) {
      // The pointer says what a press would grab.
      const TMotionHandle h = HandleAt(e->position()).second;
      setCursor(
          h == TMotionHandle::Move                                         ? Qt::SizeAllCursor
          : h == TMotionHandle::TopLeft || h == TMotionHandle::BottomRight ? Qt::SizeFDiagCursor
          : h == TMotionHandle::TopRight || h == TMotionHandle::BottomLeft ? Qt::SizeBDiagCursor
                                                                           : Qt::ArrowCursor);
      return;
    }
    const QRectF pic = PictureRect();
    const QPointF d = e->position() - FPressedAt;
    RectOf(FDragged) =
        DragMotionRect(FPressedRect, FHandle, d.x() / pic.width(), d.y() / pic.height());
    update();
    emit Edited();
  });
}

void TMotionCanvas::mouseReleaseEvent(QMouseEvent* e) {
  GuardEvent("TMotionCanvas::mouseReleaseEvent", [&] {
    if (e->button() == Qt::LeftButton) FHandle = TMotionHandle::None;
  });
}

TMotionDialog::TMotionDialog(const QImage& picture, const std::optional<TSlideMotion>& own,
                             const TSlideMotion& automatic, double slideMs, QWidget* parent)
    : QDialog(parent), FDefault(automatic), FOwn(own.has_value()), FSlideMs(slideMs) {
  setWindowTitle(tr("Set motion"));
  setObjectName("MotionDialog");
  auto* layout = new QVBoxLayout(this);
  auto* note =
      new QLabel(tr("Drag the rectangles to choose what the screen shows when the picture appears "
                    "(Start) and when it goes (End); drag a corner to zoom."));
  note->setWordWrap(true);
  layout->addWidget(note);
  FCanvas = new TMotionCanvas(picture, this);
  FCanvas->setObjectName("MotionCanvas");
  FCanvas->setAccessibleName(tr("Picture with the start and end of its move"));
  // Without an own move the default is shown and FOwn stays false, so accepting the dialog
  // untouched keeps the picture on the default move.
  FCanvas->SetMotion(own.value_or(automatic));
  layout->addWidget(FCanvas, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FPlay = buttons->addButton(tr("&Play"), QDialogButtonBox::ActionRole);
  FPlay->setObjectName("MotionPlay");
  FPlay->setToolTip(tr("Plays the move at the speed of the show."));
  FAutomatic = buttons->addButton(tr("&Automatic"), QDialogButtonBox::ResetRole);
  FAutomatic->setObjectName("MotionAutomatic");
  FAutomatic->setToolTip(tr("Goes back to the move the show chooses by itself."));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FCanvas, &TMotionCanvas::Edited, this, [this] { FOwn = true; });
  // The text follows the canvas and not the click, because a move also ends by itself from the
  // timer.
  connect(FCanvas, &TMotionCanvas::PlayingChanged, this,
          [this](bool playing) { FPlay->setText(playing ? tr("&Stop") : tr("&Play")); });
  connect(FPlay, &QPushButton::clicked, this, [this] {
    GuardEvent("TMotionDialog::Play", [&] {
      if (FCanvas->Playing())
        FCanvas->Stop();
      else
        FCanvas->Play(FSlideMs);
    });
  });
  connect(FAutomatic, &QPushButton::clicked, this, [this] {
    GuardEvent("TMotionDialog::Automatic", [&] {
      // A move playing is stopped first, so the default rectangles come into view.
      FCanvas->Stop();
      FCanvas->SetMotion(FDefault);
      FOwn = false;
    });
  });
  resize(720, 600);
}

// Gives the same answer after OK and after Cancel; the caller has to look at the dialog's result.
std::optional<TSlideMotion> TMotionDialog::Motion() const {
  if (!FOwn) return std::nullopt;
  return FCanvas->Motion();
}

}  // namespace qv::maker
