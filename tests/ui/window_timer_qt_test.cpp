// The Qt window timer keeps the window timer's semantics that QTimer alone does not:
// setting the interval it already has leaves the countdown running on.
#include "ui/window_timer_qt.h"

#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

namespace qv {
namespace {

TEST(QtWindowTimer, TheSameIntervalKeepsTheCountdownANewOneRestartsIt) {
  TQtWindowTimer t;
  t.SetInterval(10000);
  QTest::qWait(60);
  t.SetInterval(10000);  // changes nothing: 60 ms or more are gone already
  EXPECT_LE(t.RemainingMs(), 9950);
  t.SetInterval(20000);  // restarts from now
  EXPECT_GT(t.RemainingMs(), 19000);
  t.SetEnabled(true);  // enabling an enabled timer changes nothing
  QTest::qWait(60);
  t.SetEnabled(true);
  EXPECT_LE(t.RemainingMs(), 19950);
}

TEST(QtWindowTimer, ZeroDisarmsWithoutChangingEnabledAndDisabledStops) {
  TQtWindowTimer t;
  EXPECT_TRUE(t.Enabled());  // the platform's defaults: enabled, 1000 ms
  EXPECT_EQ(t.Interval(), 1000);
  EXPECT_TRUE(t.Armed());
  t.SetInterval(0);
  EXPECT_FALSE(t.Armed());
  EXPECT_TRUE(t.Enabled());
  t.SetInterval(5000);
  EXPECT_TRUE(t.Armed());
  t.SetEnabled(false);
  EXPECT_FALSE(t.Armed());
  EXPECT_EQ(t.Interval(), 5000);
  t.SetEnabled(true);  // a full countdown again
  EXPECT_GT(t.RemainingMs(), 4900);
}

TEST(QtWindowTimer, TicksRepeatAndAFailingHandlerDoesNotStopThem) {
  auto t = QtTimerFactory()();
  t->Tag = 7;
  int ticks = 0;
  t->OnTimer = [&] {
    ++ticks;
    throw std::runtime_error("handler failure");
  };
  t->SetInterval(10);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
  EXPECT_EQ(t->Tag, 7);
  t->SetInterval(0);
  const int seen = ticks;
  QTest::qWait(50);
  EXPECT_EQ(ticks, seen);
}

TEST(QtClock, IsMonotonicInMilliseconds) {
  TQtClock clock;
  const int64_t a = clock.NowMs();
  QTest::qWait(20);
  const int64_t b = clock.NowMs();
  EXPECT_GE(b - a, 20);
}

}  // namespace
}  // namespace qv
