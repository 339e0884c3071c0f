/*
 * Checks which screen points count as inside a panel, when focus may be moved, and which key
 * events are dropped after a slow handler. The first two tests need a real exposed or active
 * window, so they wait for one before asking anything. The key test sends events with hand-made
 * timestamps and moves a fake clock, so the cutoff can be worked out exactly.
 */
#include "ui/input_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "support/fake_timer.h"

namespace qv {
namespace {

TEST(MouseInPanel, EdgesCountAsInsideAndAHiddenPanelNever) {
  QWidget panel;
  panel.setGeometry(100, 50, 40, 30);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // Read only once the window is exposed, because the window system may place it elsewhere than
  // setGeometry asked.
  const QPoint origin = panel.mapToGlobal(QPoint(0, 0));
  struct TCase {
    QPoint At;
    bool Inside;
  };
  // The panel is 40 by 30 and (40, 30) still counts, one pixel beyond what QRect::contains would
  // accept; 41 or 31 is outside.
  const TCase cases[] = {{{0, 0}, true},    {{40, 30}, true},  {{40, 0}, true},  {{20, 15}, true},
                         {{41, 10}, false}, {{10, 31}, false}, {{-1, 0}, false}, {{0, -1}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(PointInPanel(&panel, origin + c.At), c.Inside) << c.At.x() << "," << c.At.y();
  panel.hide();
  EXPECT_FALSE(PointInPanel(&panel, origin + QPoint(20, 15)));
  EXPECT_FALSE(MouseInPanel(&panel));
  EXPECT_FALSE(MouseInPanel(nullptr));
}

TEST(FocusIfActive, FocusesOnlyWhatLacksItWhileTheApplicationIsActive) {
  QWidget window;
  QWidget* a = new QWidget(&window);
  QWidget* b = new QWidget(&window);
  a->setFocusPolicy(Qt::StrongFocus);
  b->setFocusPolicy(Qt::StrongFocus);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  a->setFocus();
  FocusIfActive(b);
  // Whether the application becomes active depends on the platform, so either outcome is accepted:
  // b takes the focus, or a keeps it.
  if (QGuiApplication::applicationState() == Qt::ApplicationActive)
    EXPECT_TRUE(b->hasFocus());
  else
    EXPECT_TRUE(a->hasFocus());
  FocusIfActive(nullptr);  // nothing, and no failure
}

class TKeyCounter : public QWidget {
 public:
  int Presses = 0, Releases = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++Presses; }
  void keyReleaseEvent(QKeyEvent*) override { ++Releases; }
};

void Send(QWidget* w, QEvent::Type type, ulong stamp) {
  QKeyEvent e(type, Qt::Key_Right, Qt::NoModifier);
  e.setTimestamp(stamp);
  // Going through sendEvent lets the application's event filters see the key, which a direct call
  // of the handler would skip.
  QApplication::sendEvent(w, &e);
}

TEST(FlushKeyMessages, DropsTheKeysQueuedWhileTheHandlerRan) {
  test::TFakeClock clock;
  TKeyFlush& flush = TKeyFlush::Instance();
  // The instance is shared by the whole process, so state left by earlier keys is cleared first.
  flush.Reset();
  flush.SetClock(&clock);
  TKeyCounter w;

  FlushKeyMessages();  // no key seen yet: nothing to drop
  Send(&w, QEvent::KeyPress, 200000);
  EXPECT_EQ(w.Presses, 1);
  // The handler of that key runs 300 ms, then flushes.
  clock.Advance(300);
  // The last key was stamped 200000 and 300 ms have passed, so the cutoff is 200300: that stamp is
  // still dropped and 200301 gets through.
  FlushKeyMessages();
  Send(&w, QEvent::KeyRelease, 200100);  // typed during the handler: dropped
  Send(&w, QEvent::KeyPress, 200200);
  Send(&w, QEvent::KeyPress, 200300);
  EXPECT_EQ(w.Presses, 1);
  EXPECT_EQ(w.Releases, 0);
  Send(&w, QEvent::KeyPress, 200301);  // after the flush: delivered
  Send(&w, QEvent::KeyPress, 0);       // synthesised, no time: never dropped
  EXPECT_EQ(w.Presses, 3);

  // The window system's clock wraps around: a key stamped far behind the cutoff is new.
  clock.Advance(10);
  FlushKeyMessages();
  Send(&w, QEvent::KeyPress, 20);
  EXPECT_EQ(w.Presses, 4);

  // The fake clock is a local and the instance outlives it, so the pointer must be taken back
  // before the test returns.
  flush.SetClock(nullptr);
  flush.Reset();
}

}  // namespace
}  // namespace qv
