// The windows' logic tests run on the program's virtual clock.
#pragma once

#include "app/virtual_clock.h"

namespace qv::test {

using TFakeClock = TVirtualClock;

}  // namespace qv::test
