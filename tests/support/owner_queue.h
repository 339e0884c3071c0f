// The GUI thread's event loop as the logic tests see it: closures posted from any
// thread (the catalogue's music worker) wait in a queue until the test runs them on
// its own thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "app/music_extractor.h"

namespace qv::test {

class TOwnerQueue {
 public:
  TPostToOwner Post() {
    return [this](std::function<void()> fn) {
      std::lock_guard lock(FMutex);
      FQueue.push_back(std::move(fn));
      FChanged.notify_all();
    };
  }
  // Runs the closures queued now (and those they queue); returns how many ran.
  int RunPending() {
    int ran = 0;
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(FMutex);
        if (FQueue.empty()) return ran;
        fn = std::move(FQueue.front());
        FQueue.pop_front();
      }
      fn();
      ++ran;
    }
  }
  // Waits until something is queued (at most timeoutMs); false when nothing came.
  bool WaitForPost(int timeoutMs = 10000) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return !FQueue.empty(); });
  }
  size_t Size() {
    std::lock_guard lock(FMutex);
    return FQueue.size();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::function<void()>> FQueue;
};

}  // namespace qv::test
