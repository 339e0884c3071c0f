/*
 * Checks that an exception thrown inside an event handler is caught and reported to the swallow
 * hook, first through GuardEvent itself and then through a shown TImageView whose callbacks throw.
 */
#include "ui/event_guard.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/image_view.h"

namespace qv {
namespace {

// Records reports while it lives and then puts the previous hook back. The hook captures this, so
// the object must not be copied or moved.
struct TCaught {
  TCaught() {
    FPrevious = SetSwallowHook(
        [this](const char* where, const char* what) { Seen.emplace_back(where, what); });
  }
  ~TCaught() { SetSwallowHook(FPrevious); }
  std::vector<std::pair<std::string, std::string>> Seen;
  TSwallowHook FPrevious;
};

TEST(EventGuard, SwallowsAndReportsUnderTheHandlersName) {
  TCaught caught;
  EXPECT_TRUE(GuardEvent("fine", [] {}));
  EXPECT_FALSE(GuardEvent("std", [] { throw std::runtime_error("disk gone"); }));
  ASSERT_EQ(caught.Seen.size(), 1u);
  EXPECT_EQ(caught.Seen[0], std::make_pair(std::string("std"), std::string("disk gone")));
}

TEST(EventGuard, AFailingHookOfTheViewNeverEscapesItsHandlers) {
  // Declared before the view so that it is destroyed after it and still catches reports from the
  // view's teardown.
  TCaught caught;
  TImageView view;
  view.resize(50, 50);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.OnViewChange = [] { throw std::runtime_error("view change"); };
  view.OnAfterPaint = [](QPainter&) { throw std::runtime_error("after paint"); };
  QImage pic(200, 200, QImage::Format_RGB32);
  pic.fill(Qt::red);
  view.SetPicture(pic, TPictureFacts());  // refit: a view change
  QImage shot = view.grab().toImage();    // a paint
  EXPECT_EQ(QColor(shot.pixel(25, 25)), QColor(Qt::red));
  ASSERT_GE(caught.Seen.size(), 2u);
}

}  // namespace
}  // namespace qv
