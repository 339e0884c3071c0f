// The windows' logic runs each handler's work through this: a failure keeps the state
// that was reached and is not reported (the windows show only the messages they name).
#pragma once

namespace qv {

template <class F>
void SwallowFailures(F&& f) {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace qv
