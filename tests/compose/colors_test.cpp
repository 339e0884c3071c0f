#include "compose/colors.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Colors, StoredColoursAndSystemColourNumbers) {
  const struct {
    uint32_t Stored;
    QRgb Rgb;
  } cases[] = {
      {0x00000000, 0x000000}, {0x00FF8040, 0x4080FF},  // 0x00BBGGRR
      {0x7F123456, 0x563412},  // the top byte below the system bit is ignored
      {0x80000005, 0xFFFFFF},  // window
      {0x8000000F, 0xF0F0F0},  // button face
      {0x80000000, 0xC8C8C8},  // the first
      {0x8000001E, 0xF0F0F0},  // the last
      {0x8000001F, 0x000000},  // past the table
      {0xFF000005, 0xFFFFFF},  // only the low byte names the system colour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    EXPECT_EQ(ColorFromTColor(TColor(c.Stored)).rgb(), 0xFF000000u | c.Rgb);
  }
}

}  // namespace
}  // namespace qv
