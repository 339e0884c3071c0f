// The guard around every Qt event handler and slot of the windows: a failure inside a
// handler is caught there and swallowed, so it never unwinds into Qt's event loop, and
// the handler's state stays as far as it got. It is the program's one failure guard
// (base/failure_guard.h) under the handler's name: debug builds log what was swallowed.
#pragma once

#include <utility>

#include "base/failure_guard.h"

namespace qv {

// Runs body; a failure is caught, logged and swallowed. True when body finished
// without a failure.
template <class TBody>
bool GuardEvent(const char* where, TBody&& body) noexcept {
  return SwallowFailures(where, std::forward<TBody>(body));
}

}  // namespace qv
