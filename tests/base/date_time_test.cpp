// The capture-date parser shared by the picture facts and the builder: exact digit
// counts, both separators between date and time, and no value for impossible dates.
#include <gtest/gtest.h>

#include <string>

#include "base/date_time.h"

namespace qv {
namespace {

double At(int y, int mo, int d, int h, int mi, int s) {
  return *EncodeDateTime({y, mo, d, h, mi, s, 0});
}

TEST(ExifDate, OddTexts) {
  const double kMay14 = At(2006, 5, 14, 9, 7, 33);
  const struct {
    std::string Text;
    double Expected;
  } cases[] = {
      {"2006:05:14 09:07:33", kMay14},
      {"2006:05:14T09:07:33", kMay14},
      {"  2006:05:14 09:07:33", kMay14},
      {std::string("2006:05:14 09:07:33\0\0", 21), kMay14},
      {"2006:05:14 09:07:33+02:00", kMay14},
      {"2006:5:14 9:07:33", 0},
      {"2006:05:14", 0},
      {"2006-05-14 09:07:33", 0},
      {"2006:05:14_09:07:33", 0},
      {"0000:00:00 00:00:00", 0},
      {"2006:02:30 10:00:00", 0},
      {"2006:05:14 25:00:00", 0},
      {"2006:05:14 09:60:00", 0},
      {"2004:02:29 00:00:00", At(2004, 2, 29, 0, 0, 0)},
      {"1900:02:29 00:00:00", 0},
      {"    :  :     :  :  ", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ExifTextToDateTime(c.Text), c.Expected) << c.Text;
}

}  // namespace
}  // namespace qv
