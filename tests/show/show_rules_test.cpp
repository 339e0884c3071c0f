// The slideshow's rules: position bar clicks, the layout of bar and notice, effect
// lists and durations.
#include "show/show_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(ShowRulesTest, PositionBarClicks) {
  struct Row {
    int Max, X, Width, Want;
  };
  // The expected value is Max * X / Width rounded to nearest, then kept within 1..Max: 12 * 200 /
  // 370 = 6.49 gives 6, and 5 * 111 / 370 = 1.5 gives 2. A zero width gives 1, an empty show 0.
  for (Row r :
       {Row{12, 185, 370, 6}, Row{12, 200, 370, 6}, Row{12, 216, 370, 7}, Row{12, 0, 370, 1},
        Row{12, 370, 370, 12}, Row{12, 500, 370, 12}, Row{12, -20, 370, 1}, Row{4, 185, 370, 2},
        Row{4, 46, 370, 1}, Row{5, 111, 370, 2}, Row{12, 100, 0, 1}, Row{0, 100, 370, 0}})
    EXPECT_EQ(PosBarValue(r.Max, r.X, r.Width), r.Want) << r.Max << " " << r.X << " " << r.Width;
}

TEST(ShowRulesTest, LayoutCentresBarAndNoticeHalvesToEven) {
  TShowLayout l = ComputeShowLayout(1366, 768);
  EXPECT_EQ(l.BarLeft, 408);
  EXPECT_EQ(l.NoticeLeft, 502);  // 1005 / 2 = 502.5
  EXPECT_EQ(l.BarTop, 698);
  EXPECT_EQ(l.NoticeTop, 658);
  EXPECT_EQ(l.PosBarWidth, 370);
  EXPECT_EQ(l.CloseLeft, 529);
  // Here the half goes up to the even neighbour, while 502.5 above goes down, so neither plain
  // truncation nor rounding halves up passes both.
  EXPECT_EQ(ComputeShowLayout(1920, 1080).NoticeLeft, 780);  // 779.5
  EXPECT_EQ(ComputeShowLayout(1367, 768).NoticeLeft, 503);
}

TEST(ShowRulesTest, EffectListsAndDurations) {
  // Valid codes end at 156, accepted below; 0 and 157 lie just outside.
  EXPECT_EQ(ParseEffectList("0\r\n157\r\nabc"), std::vector<int32_t>{});
  EXPECT_EQ(ParseEffectList("3\n3\n1"), (std::vector<int32_t>{3, 3, 1}));
  // A lone \r also separates entries, and blanks around a number are ignored. Entries that are not
  // whole numbers in range are dropped entirely, so 2x does not become 2.
  EXPECT_EQ(ParseEffectList("156\r\n\r\n 12 \r-4\r\n1.5\r\n+7\r\n2x\r\n99999999999999999999"),
            (std::vector<int32_t>{156, 12, 7}));
  EXPECT_EQ(ParseEffectList(""), std::vector<int32_t>{});
  EXPECT_EQ(ShowEffectDurationMs(1, 0), 1500);
  // Effect 1 adds 500 ms per unit to a base of 1500; the other effects tested add 380, so 1500 + 2
  // * 380 = 2260.
  EXPECT_EQ(ShowEffectDurationMs(1, 2), 2500);
  EXPECT_EQ(ShowEffectDurationMs(3, 2), 2260);
  EXPECT_EQ(ShowEffectDurationMs(156, 1), 1880);
  EXPECT_GT(ShowEffectDurationMs(2, 2000000000), 0);  // clamped, never wrapped
  EXPECT_EQ(ShowEffectDurationMs(2, -10), -2300);     // the view counts it as 1 ms
}

}  // namespace
}  // namespace qv
