// The one guard around every Qt event handler and slot of the windows: a failure
// inside a handler is caught there and swallowed, so it never unwinds into Qt's event
// loop, and the handler's state stays as far as it got. Debug builds log what was
// swallowed (with the handler's name), so such faults are not invisible.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace qv {

// Logs a swallowed failure in debug builds; does nothing in release builds. what may
// be nullptr (a failure that is not a std::exception).
void LogSwallowed(const char* where, const char* what) noexcept;

// Where swallowed failures are reported besides the debug log (tests use it); returns
// the previous hook. nullptr: none.
using TSwallowHook = std::function<void(const char* where, const char* what)>;
TSwallowHook SetSwallowHook(TSwallowHook hook);

// Runs body; a failure is caught, logged and swallowed. True when body finished
// without a failure.
template <class TBody>
bool GuardEvent(const char* where, TBody&& body) noexcept {
  try {
    std::forward<TBody>(body)();
    return true;
  } catch (const std::exception& e) {
    LogSwallowed(where, e.what());
  } catch (...) {
    LogSwallowed(where, nullptr);
  }
  return false;
}

}  // namespace qv
