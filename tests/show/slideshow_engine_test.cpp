// The slideshow engine's timing and stepping rules, played on the fakes with a virtual
// clock over a small built show.
#include "show/slideshow_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "show/show_fakes.h"

namespace qv::test {
namespace {

using V = std::vector<int64_t>;

// SS_DelayTime -> the time a picture stays after activation or a timed step, and
// after a viewer's step.
TEST_F(ShowEngineTest, DelaysAndTheirIntervals) {
  struct Case {
    int Seconds;
    int64_t Timed, Viewer;
  };
  for (Case c : {Case{1, 1000, 1000}, Case{2, 2200, 1200}, Case{5, 5200, 4200}}) {
    SCOPED_TRACE(c.Seconds);
    View.Shown.clear();
    Settings.SS_DelayTime = c.Seconds;
    Settings.SS_UseEffects = false;
    Start(6);
    const int64_t t0 = Clock.NowMs();
    EXPECT_EQ(Engine->DelayMs, c.Timed);
    Clock.Advance(2 * c.Timed);  // two timed steps
    Clock.Advance(300);
    Engine->RequestStep(false);  // an immediate step
    Clock.Advance(c.Viewer + c.Timed);
    EXPECT_EQ(Pictures(), "img0 img1 img2 img3 img4 img5");
    EXPECT_EQ(Times(),
              (V{t0, t0 + c.Timed, t0 + 2 * c.Timed, t0 + 2 * c.Timed + 300,
                 t0 + 2 * c.Timed + 300 + c.Viewer, t0 + 2 * c.Timed + 300 + c.Viewer + c.Timed}));
    Engine.reset();
    Cat.Close();
  }
}

TEST_F(ShowEngineTest, OnePictureEndsTheShowOrRepeatsWithATransition) {
  Start(1);
  EXPECT_EQ(Engine->Timer().Interval(), 1000);
  Clock.Advance(999);
  EXPECT_EQ(Host.EndMessageAt, -1);
  Clock.Advance(1);
  EXPECT_EQ(Host.EndMessageAt, 1000);
  EXPECT_EQ(Host.Closes, 1);
  EXPECT_TRUE(Engine->ShowEnded);
  EXPECT_EQ(View.Cursor, TShowCursor::Default);
  EXPECT_EQ(Music.Log, "stop;");  // no tracks: nothing started, but the close stops it
  EXPECT_FALSE(Host.Inhibited);
  Clock.Advance(10000);
  EXPECT_EQ(Pictures(), "img0");

  Engine.reset();
  Cat.Close();
  View.Shown.clear();
  Host.EndMessageAt = -1;
  Settings.SS_UseRepeat = true;
  Settings.SS_UseEffects = true;
  Settings.SS_DelayTime = 5;
  Start(1);
  Clock.Advance(3 * 5200);
  EXPECT_EQ(Pictures(), "img0 img0 img0 img0");
  for (const TShown& s : View.Shown) EXPECT_EQ(s.Effect, 1);
  EXPECT_EQ(Host.EndMessageAt, -1);
}

TEST_F(ShowEngineTest, AViewersStepAtTheLastPicture) {
  // Timed: the step changes nothing and restarts the countdown at the shorter interval.
  Settings.SS_DelayTime = 2;
  Start(2);
  Clock.Advance(2200);
  EXPECT_EQ(Pictures(), "img0 img1");
  Clock.Advance(500);
  Engine->RequestStep(false);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Engine->Timer().Interval(), 1200);
  Clock.Advance(1199);
  EXPECT_EQ(Host.EndMessageAt, -1);
  Clock.Advance(1);
  EXPECT_EQ(Host.EndMessageAt, 3900);

  // Manual: the request ends the show 100 ms later.
  Engine.reset();
  Cat.Close();
  View.Shown.clear();
  Host.EndMessageAt = -1;
  Settings.SS_DelayTime = 0;
  Start(1);
  const int64_t t = Clock.NowMs();
  Clock.Advance(60000);
  EXPECT_EQ(Host.EndMessageAt, -1);
  Engine->RequestStep(false);
  Clock.Advance(100);
  EXPECT_EQ(Host.EndMessageAt, t + 60100);
}

TEST_F(ShowEngineTest, AStepBackAtTheFirstPictureShowsItAgain) {
  Settings.SS_DelayTime = 0;
  Settings.SS_UseEffects = true;
  Start(3);
  Clock.Advance(2000);
  Engine->RequestStep(true);
  Clock.Advance(100);
  EXPECT_EQ(Pictures(), "img0 img0");
  EXPECT_EQ(Last().Effect, 1);  // manual steps always run a transition
  EXPECT_EQ(Cat.CurImage(), 0);

  // With repeat the step back goes round to the last picture.
  Engine.reset();
  Cat.Close();
  View.Shown.clear();
  Settings.SS_UseRepeat = true;
  Settings.SS_DelayTime = 3;
  Start(3);
  Engine->RequestStep(true);
  EXPECT_EQ(Pictures(), "img0 img2");
  EXPECT_EQ(Last().Effect, 0);  // a viewer's step in a timed show has none
}

TEST_F(ShowEngineTest, ATickDuringATransitionIsSkipped) {
  // A right-to-left wipe of 2260 ms against an interval of 2200 ms: every other tick
  // falls into the transition, so pictures change every 4400 ms.
  Settings.SS_DelayTime = 2;
  Settings.SS_TransitionalTime = 2;
  Settings.SS_UseEffects = true;
  Settings.SS_EffectList = "3";
  Start(4);
  EXPECT_EQ(View.Shown[0].DurationMs, 2260);
  Clock.Advance(9000);
  EXPECT_EQ(Times(), (V{0, 4400, 8800}));
  for (const TShown& s : View.Shown) EXPECT_EQ(s.Effect, 3);
}

TEST_F(ShowEngineTest, EffectListsAndTheirOrder) {
  // No valid entry: no transitions, and the setting is switched off.
  Settings.SS_UseEffects = true;
  Settings.SS_EffectList = "0\r\n157\r\nabc";
  Start(3);
  Clock.Advance(2000);
  EXPECT_EQ(View.Prepared, 0);
  EXPECT_EQ(Engine->EffectCount, 0);
  EXPECT_FALSE(Settings.SS_UseEffects);
  for (const TShown& s : View.Shown) EXPECT_EQ(s.Effect, 0);

  // "3 3 1": every round of three uses two right-to-left wipes and one cross-fade, in
  // an order fixed for the show.
  Engine.reset();
  Cat.Close();
  View.Shown.clear();
  Settings.SS_UseEffects = true;
  Settings.SS_UseRepeat = true;
  Settings.SS_TransitionalTime = 0;
  Settings.SS_DelayTime = 2;
  Settings.SS_EffectList = "3\n3\n1\n";
  Start(2);
  EXPECT_EQ(Engine->EffectCodes, (std::vector<int32_t>{3, 3, 1}));
  Clock.Advance(8 * 2200);
  ASSERT_EQ(Count(), 9u);
  std::vector<int> first, second, third;
  for (size_t i = 0; i < 9; ++i)
    (i < 3 ? first : i < 6 ? second : third).push_back(View.Shown[i].Effect);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, third);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<int>{1, 3, 3}));
  EXPECT_EQ(View.Shown[0].DurationMs, View.Shown[0].Effect == 1 ? 1500 : 1500);
}

TEST_F(ShowEngineTest, PauseAndResume) {
  Settings.SS_DelayTime = 5;
  Settings.SS_UseEffects = true;
  Start(4, 1);
  EXPECT_EQ(Music.Log, "start;");
  Clock.Advance(1000);
  Engine->TogglePause();
  EXPECT_TRUE(Engine->Paused() && Panel.Notice);  // the engine's state, shown by the notice
  EXPECT_TRUE(Panel.PlayButton);
  EXPECT_TRUE(Engine->PanelShown() && Panel.Visible);
  EXPECT_EQ(View.Cursor, TShowCursor::Default);
  EXPECT_FALSE(Host.Inhibited);  // a paused show lets the screen sleep
  Clock.Advance(60000);
  EXPECT_EQ(Pictures(), "img0");
  EXPECT_TRUE(Panel.Visible);  // the idle timer leaves a paused show alone
  // Resuming moves on at once, with a transition.
  Engine->TogglePause();
  EXPECT_FALSE(Engine->Paused() || Panel.Notice);
  EXPECT_FALSE(Panel.PlayButton);
  EXPECT_EQ(View.Cursor, TShowCursor::Hidden);
  EXPECT_TRUE(Host.Inhibited);
  Clock.Advance(100);
  EXPECT_EQ(Pictures(), "img0 img1");
  EXPECT_EQ(Last().At, 61100);
  EXPECT_EQ(Last().Effect, 1);
  EXPECT_EQ(Music.Log, "start;pause;resume;");
  EXPECT_EQ(Engine->Timer().Interval(), 5200);
}

TEST_F(ShowEngineTest, PauseDuringATransitionLetsItFinish) {
  Settings.SS_DelayTime = 2;
  Settings.SS_UseEffects = true;
  Settings.SS_TransitionalTime = 4;  // a 3500 ms cross-fade
  Start(4);
  Clock.Advance(4400);  // the tick at 2200 fell into the first transition
  EXPECT_EQ(Pictures(), "img0 img1");
  Clock.Advance(1000);
  Engine->TogglePause();
  EXPECT_TRUE(View.TransitionRunning());
  Clock.Advance(30000);
  EXPECT_EQ(View.Blanks, 1);  // only the show preparation's
  EXPECT_EQ(Pictures(), "img0 img1");
}

TEST_F(ShowEngineTest, ManualRequestsWithin100msGiveOneStepTheLastWay) {
  Settings.SS_DelayTime = 0;
  Settings.SS_UseRepeat = true;
  Start(5);
  Clock.Advance(1000);
  Engine->RequestStep(false);
  Clock.Advance(50);
  Engine->RequestStep(true);  // re-arming with the same 100 ms does not restart it
  Clock.Advance(30);
  Engine->TogglePause();  // a step forward in manual mode
  Clock.Advance(10);
  Engine->RequestStep(true);
  Clock.Advance(5000);
  EXPECT_EQ(Pictures(), "img0 img4");
  EXPECT_EQ(Last().At, 1100);
  EXPECT_TRUE(Panel.PlayButton);
}

TEST_F(ShowEngineTest, SeekWhilePausedShowsThePictureAndStaysPaused) {
  Settings.SS_DelayTime = 3;
  Settings.SS_UseEffects = true;
  Start(12);
  Clock.Advance(1600);  // past the first picture's cross-fade
  Engine->TogglePause();
  Engine->PosBarMouseDown(216, 370);  // 7.005 -> picture 7
  EXPECT_EQ(Panel.Label, "7 / 12");
  EXPECT_EQ(Prefetch.Wanted, (std::vector<int32_t>{6}));
  Clock.Advance(100);
  EXPECT_EQ(Pictures(), "img0 img6");
  EXPECT_EQ(Last().Effect, 1);
  EXPECT_TRUE(Engine->Paused());
  EXPECT_EQ(Engine->Timer().Interval(), 0);
  Clock.Advance(60000);
  EXPECT_EQ(Count(), 2u);
  // A click at the picture shown changes nothing.
  Engine->PosBarMouseDown(216, 370);
  Clock.Advance(1000);
  EXPECT_EQ(Count(), 2u);
}

TEST_F(ShowEngineTest, ImmediateStepsAbortATransitionUnderAPaintLock) {
  Settings.SS_DelayTime = 2;
  Settings.SS_UseEffects = true;
  Start(4);
  EXPECT_TRUE(View.TransitionRunning());
  Engine->RequestStep(false);
  EXPECT_FALSE(View.TransitionRunning());
  EXPECT_EQ(View.Blanks, 2);
  EXPECT_EQ(View.Locks, 0);
  EXPECT_EQ(View.Repaints, 1);
  EXPECT_EQ(Panel.Label, "2 / 4");
  EXPECT_TRUE(Panel.Visible);  // shown briefly: gone at the next idle tick
  Clock.Advance(1000);
  EXPECT_FALSE(Panel.Visible);
}

// The wish names records, as the view is told to show them, also in a shuffled order.
TEST_F(ShowEngineTest, DecodingAheadNamesTheRecordsOfAShuffledOrder) {
  Settings.SS_DelayTime = 2;
  Settings.SS_RandomPlay = true;
  Cat.SetRandomSource(SeededRandom(5));
  Start(8);
  EXPECT_EQ(Prefetch.Wanted, (std::vector<int32_t>{Cat.RecordAt(1)}));
  Clock.Advance(2200);
  EXPECT_EQ(Last().Picture, "img" + std::to_string(Cat.RecordAt(1)));
  EXPECT_EQ(Prefetch.Wanted, (std::vector<int32_t>{Cat.RecordAt(2)}));
  // A seek to a position that holds another record wishes for that record.
  int32_t moved = 0;
  while (moved < 8 && Cat.RecordAt(moved) == moved) ++moved;
  ASSERT_LT(moved, 8) << "the seed gives a shuffled order";
  Engine->SeekTo(moved + 1);
  EXPECT_EQ(Prefetch.Wanted.front(), Cat.RecordAt(moved));
}

TEST_F(ShowEngineTest, DecodingAheadFollowsTheDirectionOfPlay) {
  Settings.SS_DelayTime = 2;
  Settings.SS_UseRepeat = true;
  Start(4);
  EXPECT_EQ(Prefetch.Wanted, (std::vector<int32_t>{1}));
  Engine->RequestStep(true);  // to the last picture
  EXPECT_EQ(Prefetch.Wanted, (std::vector<int32_t>{2}));
  Clock.Advance(1200);  // timed steps go forward again, round to the first
  EXPECT_EQ(Cat.CurImage(), 0);
  EXPECT_EQ(Prefetch.Wanted, (std::vector<int32_t>{1}));
}

// The states of a running show and what each event does to them.
enum class S { Running, Paused, Waiting, Pending, Ended };

TEST_F(ShowEngineTest, StateTable) {
  using Op = void (*)(TSlideShowEngine&);
  const std::map<std::string, Op> ops = {
      {"step", [](TSlideShowEngine& e) { e.RequestStep(false); }},
      {"pause", [](TSlideShowEngine& e) { e.TogglePause(); }},
      {"first", [](TSlideShowEngine& e) { e.RestartFromFirst(); }},
      {"last", [](TSlideShowEngine& e) { e.GoLast(); }},
      {"seek", [](TSlideShowEngine& e) { e.SeekTo(3); }},
      {"reset", [](TSlideShowEngine& e) { e.ResetShow(); }},
  };
  struct Row {
    bool Timed;
    bool FromPaused;
    const char* Event;
    const char* Shows;  // picture shown at once, "" for none
    S To;
    int Interval;  // the step timer's interval afterwards
  };
  // Timed rows use a 3 s delay (3200 ms; 2200 ms after a viewer's step); the show
  // stands at img1 before the event.
  const Row rows[] = {
      {true, false, "step", "img2", S::Running, 2200},
      {true, false, "first", "img0", S::Running, 2200},
      {true, false, "last", "img4", S::Running, 2200},
      {true, false, "seek", "", S::Pending, 100},
      {true, false, "pause", "", S::Paused, 0},
      {true, true, "pause", "", S::Pending, 100},
      {true, true, "step", "img2", S::Paused, 0},
      {true, true, "first", "img0", S::Paused, 0},
      {true, true, "last", "img4", S::Paused, 0},
      {true, true, "reset", "img0", S::Running, 3200},
      {false, false, "step", "", S::Pending, 100},
      {false, false, "pause", "", S::Pending, 100},
      {false, false, "seek", "", S::Pending, 100},
      {false, false, "first", "img0", S::Waiting, 0},
      {false, false, "last", "img4", S::Waiting, 0},
      {false, false, "reset", "img0", S::Waiting, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Timed ? "timed " : "manual ") + (r.FromPaused ? "paused " : "") +
                 r.Event);
    Engine.reset();
    Cat.Close();
    View.Shown.clear();
    Panel = TFakeShowPanel();
    Settings.SS_DelayTime = r.Timed ? 3 : 0;
    Start(5);
    Engine->RequestStep(false);
    Clock.Advance(100);
    ASSERT_EQ(Cat.CurImage(), 1);
    if (r.FromPaused) Engine->TogglePause();
    const size_t before = Count();
    ops.at(r.Event)(*Engine);
    EXPECT_EQ(Count() > before ? Last().Picture : "", r.Shows);
    const int interval = Engine->Timer().Interval();
    EXPECT_EQ(interval, r.Interval);
    const S state = Engine->ShowEnded ? S::Ended
                    : interval == 100 ? S::Pending
                    : !r.Timed        ? S::Waiting
                    : Panel.Notice    ? S::Paused
                                      : S::Running;
    EXPECT_EQ(state, r.To);
    // A pending step is carried out at its tick with a transition, into Running (or
    // Paused, for a seek of a paused show) or Waiting.
    if (state == S::Pending) {
      Clock.Advance(100);
      EXPECT_GT(Count(), before);
      EXPECT_EQ(Engine->Timer().Interval(), r.Timed ? 3200 : 0);
    }
  }
}

TEST_F(ShowEngineTest, AStepPendingAtTheEndEndsTheShowOnce) {
  Settings.SS_DelayTime = 0;
  Start(2);
  Engine->SeekTo(2);
  Clock.Advance(100);
  EXPECT_EQ(Pictures(), "img0 img1");
  Engine->RequestStep(false);
  Clock.Advance(100);
  EXPECT_EQ(Host.Closes, 1);
  EXPECT_TRUE(Engine->ShowEnded);
  // Nothing runs after the close: no timer stays armed.
  Engine->RequestStep(false);
  Clock.Advance(10000);
  EXPECT_EQ(Host.Closes, 1);
  EXPECT_EQ(Engine->Timer().Interval(), 0);
  EXPECT_EQ(Engine->Timer1().Interval(), 0);
}

TEST_F(ShowEngineTest, ActivationHappensOnce) {
  Start(3, 2);
  EXPECT_TRUE(Host.Inhibited);
  Clock.Advance(1500);
  Engine->FormActivate();  // the viewer came back from another window
  EXPECT_EQ(Pictures(), "img0 img1");
  EXPECT_EQ(Music.Log, "start;");
}

}  // namespace
}  // namespace qv::test
