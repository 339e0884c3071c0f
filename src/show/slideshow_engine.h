// The slideshow engine: modes, the step and idle timers, stepping through the
// catalogue, transitions, repeat, pause, seek, the end of the show, and the input
// bindings of keys, mouse, wheel and control bar. Plain logic: it reaches the screen,
// the music and the desktop only through the ports of show/show_ports.h, and time only
// through its window timers.
//
// Timed mode (DelayMs > 0): pictures advance by themselves after DelayMs; a viewer's
// step is immediate and the picture it reaches stays max(1000, DelayMs - 1000) ms.
// Manual mode (DelayMs 0): every request is carried out by the step timer 100 ms
// later, with a transition; requests within those 100 ms give one step in the
// direction of the last one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/catalogue.h"
#include "app/settings_record.h"
#include "app/window_timer.h"
#include "show/show_keys.h"
#include "show/show_ports.h"

namespace qv {

struct TSlideShowPorts {
  TShowView* View = nullptr;          // required
  TShowPanel* Panel = nullptr;        // required
  TShowHost* Host = nullptr;          // required
  TMusicPort* Music = nullptr;        // null: no sound
  TShowPrefetch* Prefetch = nullptr;  // null: nothing is decoded ahead
  // Fits the picture and composes its caption layer; called after each load when
  // the show has a caption. May throw: the transition and position update of that
  // picture are then skipped.
  std::function<void()> Caption;
};

class TSlideShowEngine {
 public:
  // catalogue and settings are borrowed for the engine's life; the show's images must
  // be open (OpenImages) and the music too (OpenMusic). settings may be changed: a
  // show whose effect list holds no valid entry switches SS_UseEffects off.
  TSlideShowEngine(TMediaCatalogue& catalogue, TSSExeSettings& settings,
                   const TTimerFactory& timers, TSlideShowPorts ports,
                   TRandomSource random = ClockRandomSource());
  ~TSlideShowEngine();
  TSlideShowEngine(const TSlideShowEngine&) = delete;
  TSlideShowEngine& operator=(const TSlideShowEngine&) = delete;

  // ---- values put in by the start page before the show (from the settings) ----
  // Set from the settings by the constructor; the start page may change them before
  // FormShow.
  int32_t DelayMs = 0;  // SS_DelayTime * 1000; FormShow applies the +200 rule
  bool EffectsOn = false;
  bool RepeatOn = false;
  TColor WindowColor = 0;

  // ---- life cycle ----
  // Show preparation: effects, view set-up, cursor hidden, position bar, delay rule.
  void FormShow();
  // The first activation: music, the first picture (through a transition from the
  // blank view), timers armed. Later activations (a dialog closed over the window,
  // the viewer coming back from another program) change nothing.
  void FormActivate();
  // The window is closing: default cursor, music stopped, timers disarmed, the screen
  // saver allowed again. Safe to call more than once.
  void FormClose();

  // ---- engine operations ----
  void RequestStep(bool backward);
  void TogglePause();
  void RestartFromFirst();
  void ResetShow();
  void GoLast();
  void SeekTo(int position);  // 1 ... ImageCount
  void Close();

  // ---- input (bound by show/show_keys.h) ----
  void ImageView2KeyDown(TKey key, TModifiers modifiers = 0);
  // button: TKey::LeftButton, RightButton or MiddleButton (others are ignored).
  void ImageView2MouseDown(TKey button);
  void ImageView2MouseUp(TKey button);
  void ImageView2MouseMove(int x, int y);
  void ImageView2MouseWheel(bool towardsViewer);
  void PosBarMouseDown(int x, int barWidth);
  void BntPlayClick() { TogglePause(); }
  void BntPauseClick();
  void BntPrevClick();
  void BntNextClick();
  void BntResetClick() { ResetShow(); }
  void BntCloseClick() { Close(); }
  // Carries out a command of the key table.
  void RunCommand(TShowCommand command);

  // ---- panel operations ----
  void SetPanelVisible(bool visible);
  void ShowPlayButton(bool visible);
  void UpdatePosition();
  void ShowPanelBriefly();

  // ---- state (read by tests and the window) ----
  bool Timed() const { return DelayMs > 0; }
  // Paused by the viewer (timed mode): the pause notice is shown and nothing moves.
  bool Paused() const { return FPaused; }
  // The control bar is shown.
  bool PanelShown() const { return FPanelShown; }
  std::vector<int32_t> EffectCodes;
  int32_t EffectCount = 0;
  std::vector<int32_t> EffectOrder;
  int32_t EffectCursor = 0;
  bool StepBackward = false;
  int32_t PendingSeek = -1;
  bool ShowEnded = false;
  int32_t IdleTicks = 2;
  int32_t MouseMoves = 0;
  int LastMouseX = -1, LastMouseY = -1;
  int BarPosition = 0;  // the position bar's value
  bool CursorShown = true;
  TWindowTimer& Timer() { return *FTimer; }    // the step timer; Tag is its busy mark
  TWindowTimer& Timer1() { return *FTimer1; }  // the idle timer

 private:
  void TimerTimer(bool timedStep);
  void ShowCurrent(bool withTransition);
  void StepNow(bool backward);
  void RestartCountdown();
  void EndOfShow();
  void Timer1Timer();
  void SetShowCursor(TShowCursor c);
  void SetPaused(bool paused);
  void BuildEffectOrder();
  void WantAhead();
  int32_t NextPosition(bool backward) const;

  TMediaCatalogue& FCat;
  TSSExeSettings& FSettings;
  TSlideShowPorts FPorts;
  TRandomSource FRandom;
  std::unique_ptr<TWindowTimer> FTimer;
  std::unique_ptr<TWindowTimer> FTimer1;
  bool FActivated = false;
  bool FClosed = false;
  bool FLastBackward = false;  // the direction of play, for decoding ahead
  bool FPaused = false;
  bool FPanelShown = true;  // until FormShow hides it
};

}  // namespace qv
