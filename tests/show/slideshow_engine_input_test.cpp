// The slideshow engine's input: keys, mouse buttons, wheel and the idle timer.
#include <gtest/gtest.h>

#include "show/show_fakes.h"

namespace qv::test {
namespace {

class ShowInputTest : public ShowEngineTest {
 protected:
  // Starts a 5-picture show standing at img2, timed (3 s) or manual.
  void StartAt2(bool timed) {
    Settings.SS_DelayTime = timed ? 3 : 0;
    Start(5);
    Cat.SeekImage(2);
  }
  // What happened since the mark: "close", "pause", "resume", the picture shown
  // ("img3"), or "" for nothing. Steps of a manual show come 100 ms later.
  void Mark() {
    FCount = Count();
    FCloses = Host.Closes;
    FNotice = Panel.Notice;
  }
  std::string Happened() {
    Clock.Advance(100);
    if (Host.Closes != FCloses) return "close";
    if (Panel.Notice != FNotice) return Panel.Notice ? "pause" : "resume";
    return Count() > FCount ? Last().Picture : "";
  }

 private:
  size_t FCount = 0;
  int FCloses = 0;
  bool FNotice = false;
};

TEST_F(ShowInputTest, Keys) {
  struct Row {
    TKey Key;
    const char* Timed;
    const char* Manual;
    bool Flushes;
  };
  const Row rows[] = {
      {TKey::Escape, "close", "close", false}, {TKey::Enter, "close", "close", false},
      {TKey::Left, "img1", "img1", true},      {TKey::Up, "img1", "img1", true},
      {TKey::PageUp, "img1", "img1", true},    {TKey::Right, "img3", "img3", true},
      {TKey::Down, "img3", "img3", true},      {TKey::PageDown, "img3", "img3", true},
      {TKey::Space, "pause", "img3", true},    {TKey::Home, "img0", "img0", true},
      {TKey::End, "img4", "img4", true},       {TKey::A, "", "", false},
  };
  for (bool timed : {true, false})
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(timed ? "timed " : "manual ") + std::to_string(int(r.Key)));
      Engine.reset();
      Cat.Close();
      Panel = TFakeShowPanel();
      StartAt2(timed);
      Mark();
      const int flushes = Host.Flushes;
      Engine->ImageView2KeyDown(r.Key);
      EXPECT_EQ(Happened(), timed ? r.Timed : r.Manual);
      EXPECT_EQ(Host.Flushes - flushes, r.Flushes ? 1 : 0);
    }
}

TEST_F(ShowInputTest, MouseButtonsAndWheel) {
  enum Kind { Down, Up, Wheel };
  struct Row {
    Kind K;
    TKey B;  // for the wheel: LeftButton = towards the viewer, RightButton = away
    const char* Timed;
    const char* Manual;
  };
  const Row rows[] = {
      {Down, TKey::LeftButton, "pause", "img3"},
      {Up, TKey::LeftButton, "", ""},
      {Down, TKey::RightButton, "", ""},
      {Up, TKey::RightButton, "close", "img1"},
      {Up, TKey::MiddleButton, "close", "close"},
      {Down, TKey::MiddleButton, "", ""},
      {Up, TKey::Space, "", ""},
      {Wheel, TKey::LeftButton, "img3", "img3"},
      {Wheel, TKey::RightButton, "img1", "img1"},
  };
  for (bool timed : {true, false})
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(timed ? "timed " : "manual ") + std::to_string(&r - rows));
      Engine.reset();
      Cat.Close();
      Panel = TFakeShowPanel();
      StartAt2(timed);
      Mark();
      if (r.K == Down) Engine->ImageView2MouseDown(r.B);
      if (r.K == Up) Engine->ImageView2MouseUp(r.B);
      if (r.K == Wheel) Engine->ImageView2MouseWheel(r.B == TKey::LeftButton);
      EXPECT_EQ(Happened(), timed ? r.Timed : r.Manual);
    }
}

TEST_F(ShowInputTest, TenMovesShowCursorAndBarTheIdleTimerHidesThem) {
  Settings.SS_UseRepeat = true;
  StartAt2(true);
  EXPECT_EQ(View.Cursor, TShowCursor::Hidden);
  EXPECT_FALSE(Panel.Visible);
  // Moves at the same position do not count.
  for (int i = 0; i < 20; ++i) Engine->ImageView2MouseMove(5, 5);
  for (int i = 0; i < 8; ++i) Engine->ImageView2MouseMove(10 + i, 5);
  EXPECT_FALSE(Panel.Visible);
  EXPECT_TRUE(View.Focused);
  Engine->ImageView2MouseMove(30, 5);
  EXPECT_TRUE(Panel.Visible);
  EXPECT_EQ(View.Cursor, TShowCursor::Default);
  // Shown by the mouse (IdleTicks 0): gone at the second tick.
  Clock.AdvanceTo(1000);
  EXPECT_TRUE(Panel.Visible);
  Clock.AdvanceTo(2000);
  EXPECT_FALSE(Panel.Visible);
  EXPECT_EQ(View.Cursor, TShowCursor::Hidden);

  // Resting on the bar keeps it; once the pointer leaves, the ticks count on.
  for (int i = 0; i < 10; ++i) Engine->ImageView2MouseMove(100 + i, 5);
  Panel.PointerOnPanel = true;
  Clock.AdvanceTo(9000);
  EXPECT_TRUE(Panel.Visible);
  Panel.PointerOnPanel = false;
  Clock.AdvanceTo(10000);
  EXPECT_TRUE(Panel.Visible);
  Clock.AdvanceTo(11000);
  EXPECT_FALSE(Panel.Visible);

  // Shown by a step (IdleTicks 1): gone at the next tick; the cursor stays hidden.
  Clock.AdvanceTo(11500);
  Engine->RequestStep(false);
  EXPECT_TRUE(Panel.Visible);
  EXPECT_EQ(View.Cursor, TShowCursor::Hidden);
  Clock.AdvanceTo(12000);
  EXPECT_FALSE(Panel.Visible);
}

}  // namespace
}  // namespace qv::test
