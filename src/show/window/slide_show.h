// The slideshow window TSlideShow: a borderless window covering one monitor, the image
// view, the control bar, the pause notice and the position bar. It binds Qt's events
// to the engine (show/slideshow_engine.h) and implements the engine's ports over its
// widgets; all decisions are the engine's.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "app/catalogue.h"
#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "app/window_timer.h"
#include "compose/caption_render.h"
#include "compose/picture_canvas.h"
#include "show/slideshow_engine.h"

class QFrame;
class QLabel;
class QProgressBar;
class QScreen;
class QToolButton;

namespace qv {

class TImageView;
class TPictureSource;
class TScreenAwake;
struct TPictureDocument;

class TSlideShow : public QDialog,
                   private TShowView,
                   private TShowPanel,
                   private TShowHost,
                   private TShowPrefetch {
  Q_OBJECT
 public:
  // catalogue (images and music open) and settings are borrowed for the window's life.
  // screen: the monitor to cover (null: the primary one). timers makes the window's
  // timers (Qt timers in the program, a virtual clock in tests). music: the show's
  // music (borrowed); null plays the catalogue's tracks through Qt Multimedia. source:
  // where the pictures come from (borrowed, fitted to this screen); null makes one.
  TSlideShow(TMediaCatalogue& catalogue, TSSExeSettings& settings, QScreen* screen,
             TTimerFactory timers, TMusicPort* music = nullptr, QWidget* parent = nullptr,
             TPictureSource* source = nullptr);
  ~TSlideShow() override;

  TSlideShowEngine& Engine() { return *FEngine; }
  // The clock of the transitions and of the slides' pan and zoom (borrowed; tests give
  // a virtual one). By default the system's monotonic clock.
  void SetClock(TClock* clock);
  // The show pans and zooms its slides.
  bool Moving() const { return FMoving; }

  // The caption step (fit the picture, compose its caption layer): ShowCaption of
  // compose/caption_render.h on the view's canvas unless replaced; empty runs none.
  std::function<void(TImageView&)> CaptionStep;
  // Decoding the next pictures ahead on the source's workers (on by default); off
  // decodes each picture when its step comes.
  void SetPreload(bool on) { FPreload = on; }
  TPictureSource& Source() { return *FSource; }
  // The document of the picture shown (null before the first).
  const std::shared_ptr<const TPictureDocument>& Shown() const { return FShownDoc; }

  // ---- components ----
  TImageView* ImageView2;
  QFrame* PosPanel;
  QToolButton *BntPlay, *BntPause, *BntPrev, *BntNext, *BntReset, *BntClose;
  QLabel* PosLabel;
  QProgressBar* PosBar;
  QFrame* PauseMessage;
  QLabel* PauseCaption;
  QLabel* Label1;

  void done(int r) override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // TShowView
  void ShowImage(int32_t record) override;
  void SetupView(TColor background, bool smooth, bool enlargeSmall) override;
  void Blank() override;
  bool TransitionRunning() const override;
  void PrepareTransition() override;
  void RunTransition(int listNumber, int durationMs) override;
  void LockPainting() override;
  void UnlockPainting() override;
  void SetCursor(TShowCursor c) override;
  bool HasFocus() const override;
  void TakeFocus() override;
  void FocusIfActive() override;
  // TShowPanel
  void SetPanelVisible(bool visible) override;
  void ShowPlayButton(bool play) override;
  void SetPosition(int position, int maximum) override;
  void SetPauseNoticeVisible(bool visible) override;
  bool MouseInPanel() const override;
  // TShowHost
  void ShowEndMessage() override;
  void CloseWindow() override;
  void FlushKeyMessages() override;
  void InhibitScreenSaver() override;
  void UnInhibitScreenSaver() override;
  // TShowPrefetch
  void Want(const std::vector<int32_t>& records) override;

  // Pan and zoom: the move of the slide just shown starts now (the picture and its
  // caption are on the canvas); each tick draws the part of the picture for the time.
  void StartMotion();
  // The move of the slide shown for a time on the screen of lengthMs.
  void PlanMove(double lengthMs);
  void UpdateMotion();
  void BuildPanel();
  void BuildPauseMessage();
  void LayOut();
  void HandleKey(QKeyEvent* e);

  TMediaCatalogue& FCat;
  TSSExeSettings& FSettings;
  std::unique_ptr<TPictureSource> FOwnSource;
  TPictureSource* FSource = nullptr;
  std::shared_ptr<const TPictureDocument> FShownDoc;
  TCaptionFont FCaptionFont;  // made again only when the caption's settings change
  bool FPreload = true;
  std::unique_ptr<TScreenAwake> FAwake;
  std::unique_ptr<TMusicPort> FOwnMusic;
  std::unique_ptr<TSlideShowEngine> FEngine;
  // ---- pan and zoom ----
  struct TMove {
    TSlideMotion Motion;
    int64_t StartMs = 0;  // when the picture appeared
    double LengthMs = 0;  // its time on the screen
    std::optional<TMotionRect> At(int64_t nowMs) const;
  };
  bool FMoving = false;
  TMove FMove;
  // The slide going while a transition runs: it keeps moving under the effect.
  TPictureCanvas FOutgoing;
  std::optional<TMove> FOutgoingMove;
  std::unique_ptr<TWindowTimer> FMotionTimer;  // a frame of the move
  int64_t FPausedAt = -1;                      // the move stands while the show is paused
  TClock* FClock = nullptr;
  std::unique_ptr<TClock> FOwnClock;
  bool FShown = false;
  bool FDone = false;
  bool FOverrideCursor = false;
};

// Runs a show for the start page: creates the window over the start page's monitor,
// plays it modally and frees it. The catalogue's images and music must be open. When
// the show was started without a start page, the program ends once the window closes.
// source: the program's picture source, or null for one of the window's own.
int RunSlideShowWindow(TMediaCatalogue& catalogue, TSSExeSettings& settings, QScreen* screen,
                       bool startedWithoutStartPage, TPictureSource* source = nullptr);

}  // namespace qv
