/*
 * Runs the show's window between Qt and the engine: input goes into FEngine, which answers through
 * the port methods implemented here. ShowImage fetches a document into FShownDoc and puts it on
 * the canvas, the caption step draws over it, and RunTransition plays the change. In a moving show
 * each of these also touches FMove, whose start time and length fix the visible part of the
 * picture at a given moment. ShowImage must come before RunTransition, which replans the move of
 * the document shown. The engine is built last over the finished widgets and destroyed first.
 */
#include "show/window/slide_show.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "compose/colors.h"
#include "compose/slide_compositor.h"
#include "picture/picture_reader.h"
#include "picture/picture_source.h"
#include "show/motion_curve.h"
#include "show/show_rules.h"
#include "show/window/screen_awake.h"
#include "ui/cursors.h"
#include "ui/effects/effect_table.h"
#include "ui/event_guard.h"
#include "ui/fonts.h"
#include "ui/image_view.h"
#include "ui/input_helpers.h"
#include "ui/key_input.h"
#include "ui/message_box.h"
#include "ui/music_qt.h"
#include "ui/painted_icon.h"
#include "ui/window_timer_qt.h"

namespace qv {

namespace {

// The button pictures: small flat symbols on a 16 x 16 canvas, drawn at the button's
// size and the screen's device pixel ratio.
enum class TGlyph { Play, Pause, Prev, Next, Reset, Close };

void DrawGlyph(QPainter& p, TGlyph g) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  // The tip lies at x1, so the order of the arguments sets the direction: Play's (4, 13) points
  // right, Prev's (13, 5) points left.
  auto triangle = [&](double x0, double x1) {
    QPainterPath path;
    path.moveTo(x0, 3);
    path.lineTo(x1, 8);
    path.lineTo(x0, 13);
    path.closeSubpath();
    p.drawPath(path);
  };
  switch (g) {
    case TGlyph::Play:
      triangle(4, 13);
      break;
    case TGlyph::Pause:
      p.drawRect(QRectF(4, 3, 3, 10));
      p.drawRect(QRectF(9, 3, 3, 10));
      break;
    case TGlyph::Prev:
      p.drawRect(QRectF(3, 3, 2, 10));
      triangle(13, 5);
      break;
    case TGlyph::Next:
      triangle(3, 11);
      p.drawRect(QRectF(11, 3, 2, 10));
      break;
    case TGlyph::Reset: {
      p.setPen(QPen(QColor(40, 40, 40), 2));
      p.setBrush(Qt::NoBrush);
      // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Starting
      // at 100 and spanning 280 degrees, the arc ends at 380, that is 20, which leaves an 80
      // degree gap at the upper right for the arrow head to point into.
      p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 280 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 40, 40));
      QPainterPath head;
      head.moveTo(6, 0.5);
      head.lineTo(10, 3);
      head.lineTo(6, 5.5);
      head.closeSubpath();
      p.drawPath(head);
      break;
    }
    case TGlyph::Close:
      p.setPen(QPen(QColor(40, 40, 40), 2));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
  }
}

QIcon GlyphIcon(TGlyph g) {
  // The glyph is captured by value, so the painter stays valid when it is run after this function
  // has returned.
  return PaintedIcon([g](QPainter& p) { DrawGlyph(p, g); });
}

}  // namespace

TSlideShow::TSlideShow(TMediaCatalogue& catalogue, TSSExeSettings& settings, QScreen* screen,
                       TTimerFactory timers, TMusicPort* music, QWidget* parent,
                       TPictureSource* source)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), FCat(catalogue), FSettings(settings) {
  // Creation: no border, the whole monitor that holds the start page.
  if (!screen) screen = QGuiApplication::primaryScreen();
  setObjectName("SlideShow");
  // The screen first: on Wayland a window cannot place itself, and the compositor puts a
  // full-screen window on the output its screen names.
  setScreen(screen);
  setGeometry(screen->geometry());
  setFont(SongFont(12, false));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ColorFromTColor(settings.SS_BColor));
  setPalette(pal);

  ImageView2 = new TImageView(this);
  ImageView2->setObjectName("ImageView2");
  ImageView2->setGeometry(rect());
  // The view's own wheel and mouse handling is off, as both inputs belong to the engine.
  ImageView2->SetWheelEnabled(false);
  ImageView2->SetMouseMode(TMouseMode::None);
  // Without tracking, Qt reports moves only while a button is pressed, and the engine would not
  // see the bare pointer moving.
  ImageView2->setMouseTracking(true);
  ImageView2->setFocusPolicy(Qt::StrongFocus);
  ImageView2->installEventFilter(this);
  BuildPanel();
  BuildPauseMessage();

  FOwnClock = std::make_unique<TQtClock>();
  FClock = FOwnClock.get();
  // Fixed for the window's life: the choice of source, the motion timer and the transition refresh
  // below all depend on it.
  FMoving = catalogue.MotionMode() == TMotionMode::Gentle;
  // A moving show passes over even a lent source, since that one is fitted to the plain screen and
  // has too few pixels for the zoom.
  if (!source || FMoving) {
    // A show that pans and zooms decodes its pictures for the deepest zoom.
    TPictureSource::TOptions options;
    options.Package = catalogue.Package();
    // Device pixels, not Qt's logical ones: a 1920 x 1080 geometry at ratio 2 asks for 3840 x 2160
    // in a still show, and for that times the deepest zoom in a moving one.
    options.FitWithin =
        screen->geometry().size() * screen->devicePixelRatio() * (FMoving ? kMaxMotionZoom : 1.0);
    FOwnSource = std::make_unique<TPictureSource>(options);
    source = FOwnSource.get();
  }
  FSource = source;
  FAwake = std::make_unique<TScreenAwake>();
  if (!music) {
    FOwnMusic = NewQtMusic(catalogue, timers);
    music = FOwnMusic.get();
  }
  TSlideShowPorts ports;
  ports.View = this;
  ports.Panel = this;
  ports.Host = this;
  ports.Music = music;
  ports.Prefetch = this;
  // The show's caption: fit the picture, then compose its caption layer.
  CaptionStep = [this](TImageView& view) {
    // Nothing to caption after a blank, when ShowImage has dropped the document.
    if (!FShownDoc) return;
    ShowCaption(view.Canvas(), FSettings, FShownDoc->Facts, FShownDoc->Stored, FCat.OSClass(),
                &FCaptionFont);
    // A moving slide takes back the pixels the caption step's fitting dropped, and its
    // move starts again from here.
    if (&view == ImageView2) StartMotion();
  };
  ports.Caption = [this] {
    // CaptionStep is looked up at each call, so a replacement set after construction takes effect,
    // and an empty one skips the step.
    if (CaptionStep) CaptionStep(*ImageView2);
  };
  // The ports hold plain pointers to this window and the music, so both have to outlive the
  // engine.
  FEngine = std::make_unique<TSlideShowEngine>(catalogue, settings, timers, ports);
  if (FMoving) {
    FMotionTimer = timers();
    FMotionTimer->SetInterval(16);  // about 60 frames a second
    FMotionTimer->OnTimer = [this] { GuardEvent("motion", [this] { UpdateMotion(); }); };
    // Both slides keep moving while the transition between them runs.
    ImageView2->SetTransitionRefresh([this](QImage& from, QImage& to) {
      // One reading of the clock serves both slides, so the two frames of the blend belong to the
      // same moment.
      const int64_t now = FClock->NowMs();
      // Without an outgoing move the old slide was still, and the image the transition already
      // holds is left as it is.
      if (FOutgoingMove) {
        FOutgoing.SetMotion(FOutgoingMove->At(now));
        from = FOutgoing.Composition();
      }
      TPictureCanvas& canvas = ImageView2->Canvas();
      canvas.SetMotion(FMove.At(now));
      to = canvas.Composition();
    });
  }
}

// Null goes back to the window's own clock. A move under way keeps a start time read from the
// former clock, so the clock has to be changed before slides are moving.
void TSlideShow::SetClock(TClock* clock) {
  FClock = clock ? clock : FOwnClock.get();
  ImageView2->SetClock(clock);
}

// Worked out from the time elapsed rather than step by step, so late or missed ticks make the move
// coarser but not slower.
std::optional<TMotionRect> TSlideShow::TMove::At(int64_t nowMs) const {
  return MotionAt(Motion, double(nowMs - StartMs), LengthMs);
}

// Runs twice for a captioned slide: from ShowImage when the picture is put on the canvas, and
// again after the default caption step, which restarts the move from that moment.
void TSlideShow::StartMotion() {
  if (!FMoving) return;
  TPictureCanvas& canvas = ImageView2->Canvas();
  if (!FShownDoc || !FShownDoc->Facts.Decoded) {
    // With no decoded picture there is nothing to move. Clearing the motion also tells
    // UpdateMotion, ShowImage and RunTransition to treat the slide as still.
    canvas.SetMotion(std::nullopt);
    FMotionTimer->SetEnabled(false);
    return;
  }
  // The caption step fitted the picture to the screen: the zoom needs every pixel.
  canvas.SetRaster(FShownDoc->Image);
  // The slide stands for the show's delay (a show stepped by hand: five seconds), and
  // for its transition when one runs (RunTransition adds it); a picture that came late
  // starts its move when it appears.
  FMove.StartMs = FClock->NowMs();
  PlanMove(double(FEngine->DelayMs > 0 ? FEngine->DelayMs : 5000));
  // A slide stepped to during a pause is marked as paused from its very start, so the whole wait
  // is added on resuming and the move begins at its beginning.
  FPausedAt = PauseMessage->isVisible() ? FMove.StartMs : -1;
  canvas.SetMotion(FMove.Motion.Start);
  FMotionTimer->SetEnabled(true);
}

// Leaves StartMs alone, so RunTransition can lengthen a move that StartMotion has already dated.
// FShownDoc must not be null; both callers check it.
void TSlideShow::PlanMove(double lengthMs) {
  const TPictureCanvas& canvas = ImageView2->Canvas();
  FMove.LengthMs = lengthMs;
  FMove.Motion = SlideMotionOf(
      FShownDoc->Stored.Motion, FShownDoc->Facts.Width, FShownDoc->Facts.Height,
      QSize(canvas.ViewWidthPx(), canvas.ViewHeightPx()), lengthMs, FShownDoc->Record);
}

void TSlideShow::UpdateMotion() {
  // During a pause the timer keeps ticking and each tick ends here, so resuming needs no restart
  // of the timer.
  if (!FMoving || FPausedAt >= 0 || !ImageView2->Canvas().Motion()) return;
  const int64_t now = FClock->NowMs();
  ImageView2->Canvas().SetMotion(FMove.At(now));
  // The last position has been set by the line above, so stopping now leaves the slide at its end.
  // StartMotion turns the timer on again.
  if (now - FMove.StartMs >= FMove.LengthMs) FMotionTimer->SetEnabled(false);  // at its end
}

TSlideShow::~TSlideShow() {
  FEngine.reset();  // its timers go first: nothing ticks into a half-destroyed window
  // Needed only when done() has not already given the cursor back; the flag keeps Qt's stack of
  // override cursors balanced.
  if (FOverrideCursor) QApplication::restoreOverrideCursor();
}

void TSlideShow::Want(const std::vector<int32_t>& records) {
  if (!FPreload) return;
  std::vector<TPictureWish> wishes;
  // The order is kept, most likely first. The level is the one ShowImage asks for, so a picture
  // made ready here is the one fetched there.
  for (int32_t r : records) wishes.push_back({r, TPictureLevel::Fitted});
  FSource->Preload(wishes);
}

void TSlideShow::BuildPanel() {
  PosPanel = new QFrame(this);
  PosPanel->setObjectName("PosPanel");
  PosPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PosPanel->setAutoFillBackground(true);
  // The bar keeps the desktop's button colours, not the show's background.
  {
    const QPalette app = QApplication::palette();
    QPalette pal = PosPanel->palette();
    // Child widgets inherit the window's palette, whose Window colour the constructor replaced, so
    // each role the bar draws with is set back from the application's.
    for (auto role :
         {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText,
          QPalette::Base, QPalette::Highlight, QPalette::Light, QPalette::Dark, QPalette::Mid})
      pal.setColor(role, app.color(role));
    PosPanel->setPalette(pal);
  }
  PosPanel->resize(550, 25);
  auto button = [&](const char* name, const QString& tip, TGlyph g, int left, int width) {
    auto* b = new QToolButton(PosPanel);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setIcon(GlyphIcon(g));
    b->setIconSize(QSize(16, 16));
    b->setCursor(CursorOf(TMouseCursor::HandPoint));
    // Clicking a button must not take the focus from the view, which the engine asks about through
    // HasFocus.
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(left, 2, width, 21);
    b->installEventFilter(this);
    return b;
  };
  // Play and Pause share one place, and ShowPlayButton shows one or the other.
  BntPlay = button("BntPlay", "播放", TGlyph::Play, 2, 20);
  BntPause = button("BntPause", "暂停", TGlyph::Pause, 2, 20);
  BntPrev = button("BntPrev", "上一张", TGlyph::Prev, 23, 20);
  BntNext = button("BntNext", "下一张", TGlyph::Next, 45, 20);
  BntReset = button("BntReset", "重新开始", TGlyph::Reset, 67, 20);
  BntClose = button("BntClose", "关闭", TGlyph::Close, 529, 19);
  BntPlay->hide();
  PosLabel = new QLabel(PosPanel);
  PosLabel->setObjectName("PosLabel");
  PosLabel->setGeometry(88, 5, 67, 15);
  PosLabel->setAlignment(Qt::AlignCenter);
  PosLabel->setFont(SongFont(14, true));
  PosBar = new QProgressBar(PosPanel);
  PosBar->setObjectName("PosBar");
  PosBar->setGeometry(157, 3, 370, 19);
  PosBar->setTextVisible(false);
  PosBar->setRange(0, 1);
  PosBar->setCursor(CursorOf(TMouseCursor::SizeNS));
  PosBar->installEventFilter(this);
  PosPanel->hide();

  auto click = [this](QToolButton* b, void (TSlideShowEngine::*op)()) {
    // The engine is reached through FEngine at the time of the click, so the connections can be
    // made here, before the constructor has created it.
    connect(b, &QToolButton::clicked, this,
            [this, op] { GuardEvent("button", [&] { (FEngine.get()->*op)(); }); });
  };
  click(BntPlay, &TSlideShowEngine::BntPlayClick);
  click(BntPause, &TSlideShowEngine::BntPauseClick);
  click(BntPrev, &TSlideShowEngine::BntPrevClick);
  click(BntNext, &TSlideShowEngine::BntNextClick);
  click(BntReset, &TSlideShowEngine::BntResetClick);
  click(BntClose, &TSlideShowEngine::BntCloseClick);
}

void TSlideShow::BuildPauseMessage() {
  PauseMessage = new QFrame(this);
  PauseMessage->setObjectName("PauseMessage");
  PauseMessage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PauseMessage->setAutoFillBackground(true);
  QPalette pal = PauseMessage->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  PauseMessage->setPalette(pal);
  // This size is final, as LayOut only moves the notice; the bar's size set in BuildPanel is
  // replaced there.
  PauseMessage->resize(361, 24);
  PauseCaption = new QLabel(" 已暂停", PauseMessage);
  PauseCaption->setFont(SongFont(14, true));
  PauseCaption->setGeometry(2, 4, 56, 16);
  PauseCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Label1 = new QLabel("- 按空格或鼠标左键继续...", PauseMessage);
  Label1->setObjectName("Label1");
  Label1->setFont(SongFont(14, false));
  Label1->setGeometry(58, 4, 297, 16);
  PauseMessage->hide();
}

// Only the close button and the position bar follow the width of the panel; the other buttons and
// the label keep the places BuildPanel gave them.
void TSlideShow::LayOut() {
  const TShowLayout l = ComputeShowLayout(width(), height());
  ImageView2->setGeometry(rect());
  PauseMessage->move(l.NoticeLeft, l.NoticeTop);
  PosPanel->setGeometry(l.BarLeft, l.BarTop, l.BarWidth, l.BarHeight);
  BntClose->move(l.CloseLeft, 2);
  PosBar->resize(l.PosBarWidth, 19);
}

void TSlideShow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt sends a show event each time the window appears, but the show must be opened once.
  if (FShown) return;
  FShown = true;
  // The native window exists only from about here on. It is handed over before FormShow, and
  // SetWindow carries over an inhibition already held on a surface.
  GuardEvent("ScreenAwake", [&] { FAwake->SetWindow(windowHandle()); });
  GuardEvent("FormShow", [&] {
    FEngine->FormShow();
    LayOut();
  });
  // The show starts when the window becomes active; where no window manager activates
  // it, it starts anyway once the window is up.
  QTimer::singleShot(0, this,
                     [this] { GuardEvent("FormActivate", [&] { FEngine->FormActivate(); }); });
}

bool TSlideShow::event(QEvent* e) {
  // Activation that comes before the first show event is ignored, as FormShow has not run yet.
  // Later ones are all passed on, besides the call queued by showEvent, so the engine's
  // FormActivate has to bear repeated calls.
  if (e->type() == QEvent::WindowActivate && FShown)
    GuardEvent("FormActivate", [&] { FEngine->FormActivate(); });
  return QDialog::event(e);
}

void TSlideShow::done(int r) {
  if (!FDone) {
    // Set before FormClose, so that a close asked for from within it does not run the engine's
    // closing a second time. QDialog::done below is still reached by every call.
    FDone = true;
    GuardEvent("FormClose", [&] { FEngine->FormClose(); });
    if (FOverrideCursor) {
      QApplication::restoreOverrideCursor();
      FOverrideCursor = false;
    }
  }
  QDialog::done(r);
}

// ---- input ----

void TSlideShow::keyPressEvent(QKeyEvent* e) {
  // QDialog's own handler is not called: it would close the window on Escape, and here the engine
  // alone decides what a key does.
  HandleKey(e);
}

void TSlideShow::HandleKey(QKeyEvent* e) {
  GuardEvent("ImageView2KeyDown",
             [&] { FEngine->ImageView2KeyDown(KeyOf(*e), ModifiersOf(e->modifiers())); });
}

// Sees the events of the view, the buttons and the position bar before they do. Returning true
// keeps an event from its widget, so only events passed to the engine are held back; a mouse press
// on a button goes through and becomes a click.
bool TSlideShow::eventFilter(QObject* watched, QEvent* e) {
  bool handled = false;
  GuardEvent("input", [&] {
    switch (e->type()) {
      case QEvent::KeyPress:
        // Taken from whichever watched widget has the focus, so keys act alike wherever it is.
        HandleKey(static_cast<QKeyEvent*>(e));
        handled = true;
        break;
      case QEvent::MouseButtonPress:
        if (watched == ImageView2) {
          FEngine->ImageView2MouseDown(ButtonOf(static_cast<QMouseEvent*>(e)->button()));
          handled = true;
        } else if (watched == PosBar) {
          // The engine gets the x within the bar along with the bar's width, which lets it turn
          // the click into a place in the show.
          FEngine->PosBarMouseDown(int(static_cast<QMouseEvent*>(e)->position().x()),
                                   PosBar->width());
          handled = true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (watched == ImageView2) {
          FEngine->ImageView2MouseUp(ButtonOf(static_cast<QMouseEvent*>(e)->button()));
          handled = true;
        }
        break;
      case QEvent::MouseMove:
        if (watched == ImageView2) {
          const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
          FEngine->ImageView2MouseMove(p.x(), p.y());
          handled = true;
        }
        break;
      case QEvent::Wheel:
        if (watched == ImageView2) {
          const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
          // A notch towards the user gives a negative delta, such as -120, and passes true; one
          // away from the user passes false. A purely sideways turn has a delta of 0 and is
          // swallowed without a step.
          if (dy != 0) FEngine->ImageView2MouseWheel(dy < 0);
          handled = true;  // the view neither scrolls nor zooms
        }
        break;
      default:
        break;
    }
  });
  return handled || QDialog::eventFilter(watched, e);
}

// ---- TShowView ----

void TSlideShow::ShowImage(int32_t record) {
  if (record < 0) {
    FShownDoc = nullptr;
    ImageView2->Blank();
    return;
  }
  // The slide going keeps its move while the transition to this one runs.
  FOutgoingMove.reset();
  // The copy has to be taken before PutSlidePicture overwrites the canvas. A motion still set on
  // the canvas means that the old slide was a moving one.
  if (FMoving && ImageView2->Canvas().Motion()) {
    FOutgoing = ImageView2->Canvas();
    // The copy carries the view's callbacks along; left in place, each change to the outgoing
    // slide would also notify the view.
    FOutgoing.OnChange = nullptr;
    FOutgoing.OnGeometry = nullptr;
    FOutgoingMove = FMove;
  }
  FShownDoc = FSource->Get(record, TPictureLevel::Fitted);
  // A step can come while the last transition still runs, and that one has to end before its
  // canvas gets a new picture.
  if (ImageView2->TransitionRunning()) ImageView2->AbortTransition();
  PutSlidePicture(ImageView2->Canvas(), FShownDoc.get());
  StartMotion();
}

void TSlideShow::SetupView(TColor background, bool smooth, bool enlargeSmall) {
  SetUpShowCanvas(ImageView2->Canvas(), background, smooth, enlargeSmall);
}

void TSlideShow::Blank() {
  ImageView2->Blank();
}
bool TSlideShow::TransitionRunning() const {
  return ImageView2->TransitionRunning();
}
void TSlideShow::PrepareTransition() {
  ImageView2->PrepareTransition();
}

void TSlideShow::RunTransition(int listNumber, int durationMs) {
  if (FMoving && FShownDoc && ImageView2->Canvas().Motion()) {
    // The slide is seen during its transition as well as its delay: with a delay of 4000 ms and a
    // transition of 1000 ms the move is spread over 5000 ms. Without the addition it would reach
    // its end and stand still for the last second.
    PlanMove(double(FEngine->DelayMs > 0 ? FEngine->DelayMs : 5000) + durationMs);
    // The new length gives a new plan, so the canvas is set to that plan's start before the
    // transition begins.
    ImageView2->Canvas().SetMotion(FMove.Motion.Start);
  }
  ImageView2->RunTransition(EffectCodeOfListNumber(listNumber), durationMs);
}

void TSlideShow::LockPainting() {
  ImageView2->LockPainting();
}
void TSlideShow::UnlockPainting() {
  ImageView2->UnlockPainting();
}

void TSlideShow::SetCursor(TShowCursor c) {
  // The cursor of the whole screen while the show runs: an application-wide override,
  // taken back for the default cursor.
  if (c == TShowCursor::Default) {
    // Restoring is done only for an override of our own; otherwise one set elsewhere in the
    // program would be taken off.
    if (FOverrideCursor) QApplication::restoreOverrideCursor();
    FOverrideCursor = false;
    ImageView2->SetCursorShape(TMouseCursor::Default);
    return;
  }
  const TMouseCursor shape =
      c == TShowCursor::Hidden ? TMouseCursor::None : TMouseCursor::HourGlass;
  const QCursor cursor = CursorOf(shape);
  // Qt stacks override cursors. Changing the top one, rather than adding another, keeps this
  // window at a single entry, so one restore is enough however often the shape changed.
  if (FOverrideCursor)
    QApplication::changeOverrideCursor(cursor);
  else
    QApplication::setOverrideCursor(cursor);
  FOverrideCursor = true;
  ImageView2->SetCursorShape(shape);
}

bool TSlideShow::HasFocus() const {
  return ImageView2->hasFocus();
}
void TSlideShow::TakeFocus() {
  ImageView2->setFocus();
}

void TSlideShow::FocusIfActive() {
  // The qualifier selects the free function; the bare name would find this member, which takes no
  // argument.
  qv::FocusIfActive(ImageView2);
}

// ---- TShowPanel ----

void TSlideShow::SetPanelVisible(bool visible) {
  PosPanel->setVisible(visible);
  if (visible) {
    PosPanel->raise();
    // Draws the panel at once instead of waiting for the event loop, which may be held up by the
    // step in progress.
    PosPanel->repaint();
  }
}

void TSlideShow::ShowPlayButton(bool play) {
  BntPlay->setVisible(play);
  BntPause->setVisible(!play);
}

void TSlideShow::SetPosition(int position, int maximum) {
  // A bar with a maximum of 0 would show Qt's busy animation: an empty show keeps 1.
  PosBar->setRange(0, std::max(maximum, 1));
  // The inner max keeps the clamp's upper bound from falling below 0, which std::clamp does not
  // allow. The label shows the numbers unclamped: position 0 of 0 gives a bar of 0 to 1 at 0 and
  // the text "0 / 0".
  PosBar->setValue(std::clamp(position, 0, std::max(0, maximum)));
  PosLabel->setText(QString::number(position) + " / " + QString::number(maximum));
}

void TSlideShow::SetPauseNoticeVisible(bool visible) {
  PauseMessage->setVisible(visible);
  if (visible) PauseMessage->raise();
  // The move stands while the show is paused and goes on from there.
  if (!FMoving) return;
  const int64_t now = FClock->NowMs();
  // Only the first call of a pause sets the mark; showing the notice again must not shorten the
  // time counted as paused.
  if (visible && FPausedAt < 0) {
    FPausedAt = now;
  } else if (!visible && FPausedAt >= 0) {
    // Shifts the start by the length of the pause. A move begun at 1000 and paused from 3000 to
    // 8000 now starts at 6000, so at 8000 it is again 2000 ms along, just where it stopped.
    FMove.StartMs += now - FPausedAt;
    FPausedAt = -1;
  }
}

bool TSlideShow::MouseInPanel() const {
  return qv::MouseInPanel(PosPanel);
}

// ---- TShowHost ----

void TSlideShow::ShowEndMessage() {
  ShowMessage(this, TMsgKind::Information, "幻灯播放结束。", {TMsgButton::Ok});
}

void TSlideShow::CloseWindow() {
  // Goes through done(), so the engine's FormClose runs and the exec() of RunSlideShowWindow
  // returns Accepted.
  done(QDialog::Accepted);
}

void TSlideShow::FlushKeyMessages() {
  // Without the qualifier this would call itself without end.
  qv::FlushKeyMessages();
}

void TSlideShow::InhibitScreenSaver() {
  FAwake->Inhibit();
}
void TSlideShow::UnInhibitScreenSaver() {
  FAwake->UnInhibit();
}

}  // namespace qv

namespace qv {

int RunSlideShowWindow(TMediaCatalogue& catalogue, TSSExeSettings& settings, QScreen* screen,
                       bool startedWithoutStartPage, TPictureSource* source) {
  // The value returned when the window could not be made or exec() did not get to return a result.
  int result = QDialog::Rejected;
  GuardEvent("RunSlideShowWindow", [&] {
    auto window = std::make_unique<TSlideShow>(catalogue, settings, screen, QtTimerFactory(),
                                               nullptr, nullptr, source);
    // Set before exec() shows the window, so it comes up full screen at once on the screen chosen
    // in the constructor.
    window->setWindowState(Qt::WindowFullScreen);
    result = window->exec();
  });
  // A show started without a start page is the whole program.
  if (startedWithoutStartPage) QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  return result;
}

}  // namespace qv
