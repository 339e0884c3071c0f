#include "picture/pool_task.h"

namespace qv {

TCallReceiver::~TCallReceiver() {
  std::lock_guard lock(FLock);  // the calls were made on other threads
  FCalls.clear();
}

void TCallReceiver::Post(std::function<void()> call) {
  bool first;
  {
    std::lock_guard lock(FLock);
    first = FCalls.empty();
    FCalls.push_back(std::move(call));
  }
  // One queued run takes every call posted before it starts.
  if (first) QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
}

void TCallReceiver::RunPosted() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(FLock);
    calls.swap(FCalls);
  }
  for (auto& call : calls) call();
}

}  // namespace qv

#include "moc_pool_task.cpp"
