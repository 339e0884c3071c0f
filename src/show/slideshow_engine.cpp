/*
 * Moves the catalogue's current picture, shows it with its caption and transition, and decides
 * when the next step is due. Timer ticks, seeks and ordinary viewer steps all end in TimerTimer,
 * which picks the picture and calls ShowCurrent; jumps to the first or last picture call
 * ShowCurrent directly. The step timer's interval doubles as state: 0 means no step is due, so
 * pausing is setting it to 0. FormShow must run before FormActivate, because it builds the effect
 * order that ShowCurrent indexes. Most port calls are wrapped in SwallowFailures, so one failing
 * port does not stop the steps after it.
 */
#include "show/slideshow_engine.h"

#include <algorithm>

#include "base/failure_guard.h"
#include "show/show_rules.h"

namespace qv {

namespace {

// The longest delay: every interval derived from it still fits a timer.
constexpr int64_t kMaxDelayMs = 2000000000;

}  // namespace

TSlideShowEngine::TSlideShowEngine(TMediaCatalogue& catalogue, TSSExeSettings& settings,
                                   const TTimerFactory& timers, TSlideShowPorts ports,
                                   TRandomSource random)
    : FCat(catalogue), FSettings(settings), FPorts(std::move(ports)), FRandom(std::move(random)) {
  FTimer = timers();
  FTimer1 = timers();
  // Both timers are enabled from the start but idle at interval 0, so later code starts and stops
  // them with SetInterval alone.
  for (TWindowTimer* t : {FTimer.get(), FTimer1.get()}) {
    t->SetInterval(0);
    t->SetEnabled(true);
  }
  FTimer->OnTimer = [this] { TimerTimer(true); };
  FTimer1->OnTimer = [this] { Timer1Timer(); };
  // The product is taken in 64 bits and clamped before narrowing: 3,000,000 s would be
  // 3,000,000,000 ms, too much for int32_t, and becomes 2,000,000,000. A negative setting becomes
  // 0, which is manual mode.
  DelayMs = int32_t(std::clamp<int64_t>(int64_t(settings.SS_DelayTime) * 1000, 0, kMaxDelayMs));
  EffectsOn = settings.SS_UseEffects;
  RepeatOn = settings.SS_UseRepeat;
  WindowColor = settings.SS_BColor;
}

// The handlers capture this, so they are cleared before the members go.
TSlideShowEngine::~TSlideShowEngine() {
  FTimer->OnTimer = nullptr;
  FTimer1->OnTimer = nullptr;
}

// ---- life cycle ----

void TSlideShowEngine::FormShow() {
  EffectCodes = ParseEffectList(FSettings.SS_EffectList);
  if (FSettings.SS_UseEffects && EffectCodes.empty()) {
    FSettings.SS_UseEffects = false;
    EffectsOn = false;
  }
  EffectCount = int32_t(EffectCodes.size());
  SwallowFailures([&] {
    FPorts.View->SetupView(WindowColor, FSettings.SS_Smooth, FSettings.SS_Stretch);
    FPorts.View->Blank();
  });
  // With 2 here the first idle tick hides the cursor and panel at once instead of counting up to
  // it.
  IdleTicks = 2;
  MouseMoves = 0;
  SetShowCursor(TShowCursor::Hidden);
  BarPosition = 0;
  SwallowFailures([&] { FPorts.Panel->SetPosition(0, FCat.ImageCount()); });
  SetPanelVisible(false);
  // Delays of 2 s and more get 200 ms more (2 s -> 2200 ms; 1 s stays 1000 ms). A
  // negative delay runs the show by hand.
  if (DelayMs < 0) DelayMs = 0;
  // DelayMs is changed in place, so each further call of FormShow would lengthen a delay of 2 s or
  // more again.
  if (DelayMs >= 2000) DelayMs = int32_t(std::min<int64_t>(int64_t(DelayMs) + 200, kMaxDelayMs));
  StepBackward = false;
  EffectCursor = 0;
  BuildEffectOrder();
}

// EffectOrder holds indexes into EffectCodes, not effect numbers. An absent random source, or one
// that gives no pick, is replaced by a pick that returns 0, so an order can still be built.
void TSlideShowEngine::BuildEffectOrder() {
  TRandomPick pick = FRandom ? FRandom() : TRandomPick();
  if (!pick) pick = [](int32_t) { return 0; };
  EffectOrder = BuildOrder(EffectCount, true, pick);
}

void TSlideShowEngine::FormActivate() {
  if (FActivated || ShowEnded || FClosed) {
    SwallowFailures([&] { FPorts.View->FocusIfActive(); });
    return;
  }
  FActivated = true;
  // The first track is extracted off the window's thread while the first picture loads;
  // it plays once it is ready.
  SwallowFailures([&] {
    if (FCat.HasMusic() && FPorts.Music) FPorts.Music->StartFirstMusic();
  });
  // The first picture is shown before the step timer is armed, so its loading time does not eat
  // into its delay. A failure here still lets the timers start.
  SwallowFailures([&] { ShowCurrent(true); });
  SwallowFailures([&] {
    if (!Timed()) ShowPlayButton(true);
  });
  SwallowFailures([&] {
    // In manual mode DelayMs is 0, so the step timer stays idle until a request sets it to 100 ms.
    FTimer->SetInterval(DelayMs);
    FTimer1->SetInterval(1000);
  });
  SwallowFailures([&] { FPorts.Host->InhibitScreenSaver(); });
}

void TSlideShowEngine::FormClose() {
  if (FClosed) return;
  // Set before anything is stopped, so a tick or request that arrives during the shutdown returns
  // early.
  FClosed = true;
  SwallowFailures([&] {
    FTimer->SetInterval(0);
    FTimer1->SetInterval(0);
  });
  SetShowCursor(TShowCursor::Default);
  SwallowFailures([&] {
    if (FPorts.Music) FPorts.Music->StopMusic();
  });
  SwallowFailures([&] { FPorts.Host->UnInhibitScreenSaver(); });
}

void TSlideShowEngine::Close() {
  SwallowFailures([&] { FPorts.Host->CloseWindow(); });
}

// ---- showing and stepping ----

void TSlideShowEngine::ShowCurrent(bool withTransition) {
  const bool effect = withTransition && EffectsOn && EffectCount > 0;
  // The view is told of the transition before it receives the new picture, and the transition runs
  // only after the caption is composed.
  if (effect) FPorts.View->PrepareTransition();
  // Loading has its own guard: a picture that fails to load still moves the position bar and lets
  // the next one be decoded ahead.
  SwallowFailures([&] { FPorts.View->ShowImage(FCat.LoadCurrentImage()); });
  SwallowFailures([&] {
    if (FSettings.SS_UseText && FPorts.Caption) FPorts.Caption();
    if (effect) {
      // The cursor walks EffectOrder, whose entry selects the code. With codes {4, 9, 2} and order
      // {2, 0, 1} the transitions are 2, 4, 9, then 2 again. Pictures shown without a transition
      // do not advance the cursor.
      const int32_t n = EffectCodes[size_t(EffectOrder[size_t(EffectCursor)])];
      if (++EffectCursor >= EffectCount) EffectCursor = 0;
      FPorts.View->RunTransition(n, ShowEffectDurationMs(n, FSettings.SS_TransitionalTime));
    }
    UpdatePosition();
  });
  WantAhead();
}

// timedStep is true for every tick of the step timer, including manual mode's delayed requests,
// and false for a viewer's immediate step. It decides whether a transition is used, whether
// running past the last picture ends the show, and which delay follows.
void TSlideShowEngine::TimerTimer(bool timedStep) {
  if (FClosed) return;
  if (FPorts.View->TransitionRunning()) return;
  // Tag marks a step in progress; a tick that arrives meanwhile, for example while the end message
  // is open, is dropped.
  if (FTimer->Tag == 1) return;
  FTimer->Tag = 1;
  // The timer stands still during the step, so a slow load does not shorten the time the picture
  // stays.
  FTimer->SetInterval(0);
  SwallowFailures([&] {
    bool show = true, end = false;
    // A pending seek wins over the direction and is used up by this step.
    if (PendingSeek >= 0) {
      FCat.SeekImage(PendingSeek);
      PendingSeek = -1;
    } else if (StepBackward) {
      // At the first picture without repeat nothing moves, and the same picture is shown again.
      if (FCat.HasPrevImage())
        FCat.PrevImage();
      else if (RepeatOn)
        FCat.LastImage();
    } else if (FCat.HasNextImage()) {
      FCat.NextImage();
    } else if (RepeatOn) {
      FCat.FirstImage();
    } else {
      // Past the last picture without repeat, a viewer's immediate step does nothing; only a timer
      // step ends the show.
      show = false;
      end = timedStep;
    }
    // Must be set before ShowCurrent, whose WantAhead uses it to choose the neighbour to decode.
    FLastBackward = StepBackward;
    if (show) ShowCurrent(timedStep);
    if (end) EndOfShow();
  });
  SwallowFailures([&] {
    // A delay setting of 5 s is 5200 ms by now: a timer step waits 5200 ms, a viewer's step 4200
    // ms. In manual mode the result is 0 and the timer rests. A paused show is not re-armed, so
    // stepping while paused does not resume it.
    if (!FPaused && !FClosed)
      FTimer->SetInterval(!timedStep && DelayMs > 0 ? std::max(1000, DelayMs - 1000)
                                                    : std::max(0, DelayMs));
  });
  StepBackward = false;
  FTimer->Tag = 0;
}

void TSlideShowEngine::EndOfShow() {
  // Set before the message is shown, so requests made while it is open are ignored.
  ShowEnded = true;
  SetShowCursor(TShowCursor::Default);
  SwallowFailures([&] { FPorts.Host->ShowEndMessage(); });
  Close();
}

void TSlideShowEngine::StepNow(bool backward) {
  ShowPanelBriefly();
  // Painting is locked across the blanking and the new picture, so the blank view between them is
  // not painted. Failures are swallowed inside, so the unlock below is still reached.
  FPorts.View->LockPainting();
  SwallowFailures([&] {
    // TimerTimer refuses a step while a transition runs, so the view is blanked first.
    if (FPorts.View->TransitionRunning()) FPorts.View->Blank();
    StepBackward = backward;
    TimerTimer(false);
  });
  FPorts.View->UnlockPainting();
}

void TSlideShowEngine::RestartCountdown() {
  // Interval 0 means paused or manual with nothing due; starting a countdown here would set such a
  // show moving.
  if (FTimer->Interval() == 0) return;
  FTimer->SetEnabled(false);
  FTimer->SetInterval(0);
  FTimer->SetInterval(std::max(1000, DelayMs - 1000));
  FTimer->SetEnabled(true);
}

// ---- engine operations ----

void TSlideShowEngine::RequestStep(bool backward) {
  if (FClosed || ShowEnded) return;
  if (Timed()) {
    StepNow(backward);
  } else {
    StepBackward = backward;
    FTimer->SetInterval(100);
  }
}

void TSlideShowEngine::TogglePause() {
  if (FClosed || ShowEnded) return;
  MouseMoves = 0;
  // With no countdown to pause, the command becomes a step forward.
  if (!Timed()) {
    StepBackward = false;
    FTimer->SetInterval(100);
    return;
  }
  // The interval, not FPaused, tells whether the show is running.
  if (FTimer->Interval() != 0) {
    FTimer->SetInterval(0);
    SetPaused(true);
    ShowPlayButton(true);
    SwallowFailures([&] {
      if (FPorts.Music && FPorts.Music->Active()) FPorts.Music->PauseMusic();
    });
    SetShowCursor(TShowCursor::Default);
    SetPanelVisible(true);
  } else {
    // Resuming does not wait out the rest of the old delay: the next picture comes after 100 ms.
    FTimer->SetInterval(100);
    SetPaused(false);
    ShowPlayButton(false);
    SwallowFailures([&] {
      if (FPorts.Music && FPorts.Music->Active()) FPorts.Music->ResumeMusic();
    });
    SetShowCursor(TShowCursor::Hidden);
    SetPanelVisible(false);
  }
}

void TSlideShowEngine::RestartFromFirst() {
  if (FClosed || ShowEnded) return;
  FPorts.View->LockPainting();
  SwallowFailures([&] {
    if (FPorts.View->TransitionRunning()) FPorts.View->Blank();
    FCat.FirstImage();
    FLastBackward = false;
    if (Timed()) ShowPanelBriefly();
    ShowCurrent(false);
    RestartCountdown();
  });
  FPorts.View->UnlockPainting();
}

void TSlideShowEngine::GoLast() {
  if (FClosed || ShowEnded) return;
  SwallowFailures([&] {
    if (Timed()) ShowPanelBriefly();
    FCat.LastImage();
    // Play counts as forward again, so the picture decoded ahead is the first one with repeat on,
    // and none without it.
    FLastBackward = false;
    ShowCurrent(false);
    RestartCountdown();
  });
}

void TSlideShowEngine::SeekTo(int position) {
  if (FClosed || ShowEnded) return;
  // Positions are 1-based for the bar and 0-based here. A later seek within the 100 ms replaces
  // this one, so dragging along the bar loads only the last target. In a paused show TimerTimer
  // carries out the seek and leaves the timer at 0.
  PendingSeek = position - 1;
  FTimer->SetInterval(100);
  SwallowFailures([&] {
    const int32_t record = FCat.RecordAt(PendingSeek);
    if (FPorts.Prefetch && record >= 0) FPorts.Prefetch->Want({record});
  });
}

void TSlideShowEngine::ResetShow() {
  if (FClosed || ShowEnded) return;
  RestartFromFirst();
  if (Timed()) ShowPlayButton(false);
  SetShowCursor(TShowCursor::Hidden);
  SetPanelVisible(false);
  // RestartFromFirst leaves a stopped timer stopped, so a paused show is started here with the
  // full delay; a running one already has its shortened countdown.
  if (FPaused || FTimer->Interval() == 0) {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(0);
    FTimer->SetInterval(DelayMs);
    FTimer->SetEnabled(true);
  }
  SetPaused(false);
  SwallowFailures([&] {
    if (FPorts.Music && FPorts.Music->Active()) FPorts.Music->ResumeMusic();
  });
  SwallowFailures([&] { FPorts.View->FocusIfActive(); });
}

// ---- decoding ahead ----

int32_t TSlideShowEngine::NextPosition(bool backward) const {
  // Returns -1 when there is no neighbour. With three pictures and repeat on, forward from 2 gives
  // 0 and backward from 0 gives 2.
  const int32_t cur = FCat.CurImage();
  if (backward) {
    if (cur > 0) return cur - 1;
    return RepeatOn ? FCat.ImageCount() - 1 : -1;
  }
  if (cur < FCat.ImageCount() - 1) return cur + 1;
  return RepeatOn ? 0 : -1;
}

void TSlideShowEngine::WantAhead() {
  if (!FPorts.Prefetch) return;
  SwallowFailures([&] {
    // Positions of the play order become the records the view will be told to show.
    std::vector<int32_t> want;
    auto wish = [&](int32_t position) {
      if (const int32_t record = FCat.RecordAt(position); record >= 0) want.push_back(record);
    };
    if (PendingSeek >= 0) wish(PendingSeek);
    const int32_t next = NextPosition(FLastBackward);
    // With a single repeating picture the neighbour is the current one, and nothing needs
    // decoding.
    if (next >= 0 && next != FCat.CurImage()) wish(next);
    FPorts.Prefetch->Want(want);
  });
}

// ---- panel ----

void TSlideShowEngine::SetPanelVisible(bool visible) {
  FPanelShown = visible;
  SwallowFailures([&] { FPorts.Panel->SetPanelVisible(visible); });
}

void TSlideShowEngine::SetPaused(bool paused) {
  // ResetShow also calls this on a show that is not paused; acting only on a change keeps the
  // screen saver calls paired.
  const bool changed = paused != FPaused;
  FPaused = paused;
  SwallowFailures([&] { FPorts.Panel->SetPauseNoticeVisible(paused); });
  // A paused show leaves the screen to the desktop's idle rules; playing again keeps it
  // awake once more.
  if (!changed || !FActivated || FClosed) return;
  SwallowFailures([&] {
    if (paused)
      FPorts.Host->UnInhibitScreenSaver();
    else
      FPorts.Host->InhibitScreenSaver();
  });
}

void TSlideShowEngine::ShowPlayButton(bool visible) {
  SwallowFailures([&] { FPorts.Panel->ShowPlayButton(visible); });
}

void TSlideShowEngine::UpdatePosition() {
  BarPosition = FCat.CurImage() + 1;
  FPorts.Panel->SetPosition(BarPosition, FCat.ImageCount());
}

void TSlideShowEngine::ShowPanelBriefly() {
  MouseMoves = 0;
  // One tick short of the limit, so the panel goes at the next idle tick; mouse movement sets 0
  // and gets two ticks.
  IdleTicks = 1;
  SwallowFailures([&] { UpdatePosition(); });
  SetPanelVisible(true);
}

void TSlideShowEngine::SetShowCursor(TShowCursor c) {
  CursorShown = c != TShowCursor::Hidden;
  SwallowFailures([&] { FPorts.View->SetCursor(c); });
}

// ---- idle timer ----

void TSlideShowEngine::Timer1Timer() {
  if (FTimer1->Tag == 1 || FClosed) return;
  FTimer1->Tag = 1;
  SwallowFailures([&] {
    if (ShowEnded || FPaused) return;
    // While the mouse rests on the visible panel the count stands still, so the bar does not
    // vanish under it.
    if (CursorShown && FPanelShown && FPorts.Panel->MouseInPanel()) return;
    if (IdleTicks < 0) IdleTicks = 0;
    if (IdleTicks < 2) ++IdleTicks;
    if (IdleTicks < 2) return;
    SetShowCursor(TShowCursor::Hidden);
    SetPanelVisible(false);
    IdleTicks = 0;
    MouseMoves = 0;
  });
  FTimer1->Tag = 0;
}

// ---- input ----

void TSlideShowEngine::RunCommand(TShowCommand command) {
  switch (command) {
    case TShowCommand::Close:
      Close();
      break;
    case TShowCommand::PauseOrNext:
      // The same input pauses a timed show and steps a manual one, where there is nothing to
      // pause.
      if (Timed())
        TogglePause();
      else
        RequestStep(false);
      break;
    case TShowCommand::TogglePause:
      TogglePause();
      break;
    case TShowCommand::Next:
      RequestStep(false);
      break;
    case TShowCommand::Previous:
      RequestStep(true);
      break;
    case TShowCommand::First:
      RestartFromFirst();
      break;
    case TShowCommand::Last:
      GoLast();
      break;
    case TShowCommand::CloseOrPrevious:
      if (Timed())
        Close();
      else
        RequestStep(true);
      break;
  }
}

void TSlideShowEngine::ImageView2KeyDown(TKey key, TModifiers modifiers) {
  if (key == TKey::LeftButton || key == TKey::RightButton || key == TKey::MiddleButton ||
      key == TKey::WheelAway || key == TKey::WheelTowards)
    return;  // not keys
  const std::optional<TShowCommand> command = FindBinding(ShowKeyTable(), key, modifiers);
  if (!command) return;
  RunCommand(*command);
  // The keys queued meanwhile are dropped; a key that closes the window leaves them.
  if (*command != TShowCommand::Close) SwallowFailures([&] { FPorts.Host->FlushKeyMessages(); });
}

void TSlideShowEngine::ImageView2MouseDown(TKey button) {
  if (button != TKey::LeftButton) return;  // the left button acts when pressed
  if (auto command = FindBinding(ShowKeyTable(), button, 0)) RunCommand(*command);
}

void TSlideShowEngine::ImageView2MouseUp(TKey button) {
  if (button != TKey::RightButton && button != TKey::MiddleButton) return;  // when released
  if (auto command = FindBinding(ShowKeyTable(), button, 0)) RunCommand(*command);
}

void TSlideShowEngine::ImageView2MouseMove(int x, int y) {
  // Move events without a change of place are not counted, so they cannot bring the panel up.
  if (x == LastMouseX && y == LastMouseY) return;
  LastMouseX = x;
  LastMouseY = y;
  SwallowFailures([&] {
    if (!FPorts.View->HasFocus()) FPorts.View->TakeFocus();
  });
  // Ten moves are needed, and hiding the panel clears the count, so a small nudge leaves the
  // picture undisturbed.
  if (++MouseMoves >= 10) {
    MouseMoves = 0;
    IdleTicks = 0;
    SetShowCursor(TShowCursor::Default);
    SetPanelVisible(true);
  }
}

void TSlideShowEngine::ImageView2MouseWheel(bool towardsViewer) {
  const TKey turn = towardsViewer ? TKey::WheelTowards : TKey::WheelAway;
  if (auto command = FindBinding(ShowKeyTable(), turn, 0)) RunCommand(*command);
}

void TSlideShowEngine::PosBarMouseDown(int x, int barWidth) {
  const int v = PosBarValue(FCat.ImageCount(), x, barWidth);
  // Pressing at the value already shown does not seek. The bar moves at once, ahead of the
  // picture, which follows when the seek is carried out.
  if (v != BarPosition && v >= 1) {
    BarPosition = v;
    SwallowFailures([&] { FPorts.Panel->SetPosition(v, FCat.ImageCount()); });
    SeekTo(v);
  }
  SwallowFailures([&] { FPorts.View->FocusIfActive(); });
}

void TSlideShowEngine::BntPauseClick() {
  TogglePause();
  SwallowFailures([&] { FPorts.View->FocusIfActive(); });
}

void TSlideShowEngine::BntPrevClick() {
  RequestStep(true);
  SwallowFailures([&] { FPorts.View->FocusIfActive(); });
}

void TSlideShowEngine::BntNextClick() {
  RequestStep(false);
  SwallowFailures([&] { FPorts.View->FocusIfActive(); });
}

}  // namespace qv
