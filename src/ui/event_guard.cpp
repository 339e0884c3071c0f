#include "ui/event_guard.h"

#include <QtGlobal>

namespace qv {
namespace {

TSwallowHook& Hook() {
  static TSwallowHook hook;
  return hook;
}

}  // namespace

TSwallowHook SetSwallowHook(TSwallowHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void LogSwallowed(const char* where, const char* what) noexcept {
  try {
#ifndef NDEBUG
    qDebug("swallowed in %s: %s", where ? where : "?", what ? what : "unknown failure");
#endif
    if (Hook()) Hook()(where ? where : "", what ? what : "");
  } catch (...) {
    // Logging must never become a failure of its own.
  }
}

}  // namespace qv
