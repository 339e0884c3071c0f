// The windows' music hands the extracted track back to the GUI thread through the
// application's call receiver: from any thread, at the next turn of the event loop, with
// a failure caught there.
#include "ui/music_qt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/failure_guard.h"

namespace qv {
namespace {

TEST(QtPostToGuiThread, RunsPostsFromWorkersOnTheGuiThreadAndCatchesTheirFailures) {
  std::vector<std::string> swallowed;
  TSwallowHook previous =
      SetSwallowHook([&](const char* where, const char*) { swallowed.emplace_back(where); });
  TPostToOwner post = QtPostToGuiThread();
  QThread* gui = QThread::currentThread();
  std::vector<int> ran;
  std::vector<bool> onGui;
  std::thread worker([&] {
    post([&] {
      ran.push_back(1);
      onGui.push_back(QThread::currentThread() == gui);
    });
    post([] { throw std::runtime_error("track lost"); });
    post([&] {
      ran.push_back(3);
      onGui.push_back(QThread::currentThread() == gui);
    });
  });
  worker.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the event loop turns";
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(onGui, (std::vector<bool>{true, true}));
  EXPECT_EQ(swallowed, (std::vector<std::string>{"music: track ready"}));
  SetSwallowHook(previous);
}

}  // namespace
}  // namespace qv
