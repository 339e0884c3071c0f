// The one failure guard of the program. Where a failure is swallowed on purpose (an
// event handler that must not unwind into Qt's loop, a window step whose failure keeps
// the state reached, a damaged file that gives the blank picture, a destructor), the
// work runs through SwallowFailures: the failure is caught, logged in debug builds (and
// passed to the hook tests set), and the caller goes on.
//
// The Qt event handlers use GuardEvent (ui/event_guard.h), built on this.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace qv {

// Logs a swallowed failure in debug builds (standard error); does nothing else in
// release builds but call the hook. what may be nullptr (a failure that is not a
// std::exception).
void LogSwallowed(const char* where, const char* what) noexcept;

// Where swallowed failures are reported besides the debug log (tests use it); returns
// the previous hook. nullptr: none.
using TSwallowHook = std::function<void(const char* where, const char* what)>;
TSwallowHook SetSwallowHook(TSwallowHook hook);

// Runs body; a failure is caught, logged under where and swallowed. True when body
// finished without a failure.
template <class TBody>
bool SwallowFailures(const char* where, TBody&& body) noexcept {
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

// The same, logged under the name of the calling function. (__builtin_FUNCTION rather
// than std::source_location, which clang 14 with libstdc++ 12 does not offer.)
template <class TBody>
bool SwallowFailures(TBody&& body, const char* where = __builtin_FUNCTION()) noexcept {
  return SwallowFailures(where, std::forward<TBody>(body));
}

// Runs body and gives its value; a failure is logged under where and gives fallback.
template <class T, class TBody>
T SwallowFailuresOr(T fallback, const char* where, TBody&& body) noexcept {
  try {
    return std::forward<TBody>(body)();
  } catch (const std::exception& e) {
    LogSwallowed(where, e.what());
  } catch (...) {
    LogSwallowed(where, nullptr);
  }
  return fallback;
}

}  // namespace qv
