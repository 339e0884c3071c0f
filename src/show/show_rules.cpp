/*
 * Turns an effect list, a speed level, a window size and a click on the position bar into plain
 * numbers for the show. The functions share no state and need no order of calls. Bad list lines
 * are dropped, while durations and bar positions are clamped.
 */
#include "show/show_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// Stops 1000 short of the 32-bit maximum, so up to 1000 ms can still be added to a clamped
// interval without overflow.
constexpr int64_t kMaxInterval = std::numeric_limits<int32_t>::max() - 1000;

int32_t ClampInterval(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), kMaxInterval));
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A whole line read as a decimal integer (surrounding blanks allowed, an optional
// sign); -1 when it is not one.
int64_t LineNumber(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  // std::from_chars accepts a minus sign but not a plus, so the plus is removed first.
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  int64_t v = -1;
  auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  // Trailing characters fail the whole line: "12 5" stops at the blank and gives -1, which the
  // range test in ParseEffectList then drops.
  if (line.empty() || ec != std::errc() || end != line.data() + line.size()) return -1;
  return v;
}

}  // namespace

std::vector<int32_t> ParseEffectList(std::string_view list) {
  std::vector<int32_t> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = list.size();
    const int64_t n = LineNumber(list.substr(start, end - start));
    if (n >= 1 && n <= 156) out.push_back(int32_t(n));
    if (end == list.size()) break;
    // CR LF is one line break.
    start = end + ((list[end] == '\r' && end + 1 < list.size() && list[end + 1] == '\n') ? 2 : 1);
  }
  return out;
}

int32_t ShowEffectDurationMs(int32_t n, int32_t transitionalTime) {
  // At level 3 the cross-fade takes 3000 ms and any other effect 2640 ms.
  const int64_t step = n == 1 ? 500 : 380;
  return ClampInterval(int64_t(transitionalTime) * step + 1500);
}

TShowLayout ComputeShowLayout(int windowWidth, int windowHeight) {
  TShowLayout l;
  l.NoticeTop = windowHeight - 110;
  l.NoticeLeft = int(std::lrint((windowWidth - 361) / 2.0));
  l.BarWidth = 550;
  l.CloseLeft = 550 - 19 - 2;
  l.PosBarWidth = 550 - 157 - 19 - 4;
  l.BarTop = windowHeight - 70;
  l.BarLeft = int(std::lrint((windowWidth - 550) / 2.0));
  return l;
}

int PosBarValue(int maximum, int x, int width) {
  if (maximum <= 0) return 0;
  // With 10 pictures and a width of 370, x = 130 gives 3.51 and so picture 4; x = 0 is raised to
  // 1.
  int v = width > 0 ? int(std::lrint(double(int64_t(maximum) * x) / double(width))) : 1;
  v = std::max(v, 1);
  return std::min(v, maximum);
}

}  // namespace qv
