// The slideshow's small fixed rules: the effect list, effect durations, the delay, the
// layout of the control bar and pause notice, and the position bar's click rounding.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// The valid entries of an effect list (one number per line, 1 ... 156), in list order.
// Lines that are not such a number (blank, "0", "157", "abc") are dropped.
std::vector<int32_t> ParseEffectList(std::string_view list);

// The length of a transition for effect list number n at speed level T: the
// cross-fade (1) takes T * 500 + 1500 ms, every other effect T * 380 + 1500 ms.
// Clamped to the range of a 32-bit interval.
int32_t ShowEffectDurationMs(int32_t n, int32_t transitionalTime);

struct TShowLayout {
  int BarLeft = 0, BarTop = 0, BarWidth = 550, BarHeight = 25;
  int PosBarWidth = 370;  // inside the bar, from x = 157
  int CloseLeft = 529;    // the close button's left inside the bar
  int NoticeLeft = 0, NoticeTop = 0, NoticeWidth = 361, NoticeHeight = 24;
};

// Places the bar and the notice on a window of this size: centred (halves to even),
// the bar's top 70 and the notice's top 110 above the bottom edge.
TShowLayout ComputeShowLayout(int windowWidth, int windowHeight);

// The picture (1 ... maximum) a click at x on a position bar of this width asks for:
// maximum * x / width rounded to nearest, halves to even, then kept within 1 ...
// maximum. 0 when the show has no pictures.
int PosBarValue(int maximum, int x, int width);

}  // namespace qv
