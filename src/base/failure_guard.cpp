#include "base/failure_guard.h"

#include <cstdio>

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
    std::fprintf(stderr, "swallowed in %s: %s\n", where ? where : "?",
                 what ? what : "unknown failure");
#endif
    if (Hook()) Hook()(where ? where : "", what ? what : "");
  } catch (...) {
    // Logging must never become a failure of its own.
  }
}

}  // namespace qv
