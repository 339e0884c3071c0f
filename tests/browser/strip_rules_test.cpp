#include "browser/strip_rules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ThumbRules, PreloadFollowsTheDirectionOfTravel) {
  struct TCase {
    int From, To, Count;
    std::vector<int> Want;
  };
  const TCase cases[] = {
      {-1, 0, 5, {1, 2}},     // opening: forwards
      {3, 4, 10, {5, 6, 3}},  // forwards: two ahead, one behind
      {5, 4, 10, {3, 2, 5}},  // backwards
      {0, 9, 10, {8, 7}},     // a jump to the end: what lies before it
      {8, 9, 10, {8, 7}},     // at the end: nothing ahead
      {1, 0, 10, {1, 2}},     // at the start going back
      {0, 0, 1, {}},          // a single picture
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To << " of " << c.Count);
    EXPECT_EQ(PreloadPositions(c.From, c.To, c.Count), c.Want);
  }
}

TEST(ThumbRules, PictureScaledIntoItsBox) {
  struct Case {
    int bw, bh;
    TIntRect want;  // for a frame at (100, 50)
  } cases[] = {
      {60, 40, {105, 63, 120, 80}},  // enlarged, 5 pixels down in the 90-high box
      {90, 160, {139, 58, 51, 90}},  // portrait: 50.625 rounds to 51, centred (69 / 2 = 34)
      {120, 90, {105, 58, 120, 90}},
      {1200, 100, {105, 98, 120, 10}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThumbPictureRect(c.bw, c.bh, 100, 50), c.want) << c.bw << "x" << c.bh;
}

TEST(ThumbRules, FrameByState) {
  EXPECT_EQ(ThumbFrameStyle(true, true), (TFrameStyle{49, 106, 197, 5, 3}));
  EXPECT_EQ(ThumbFrameStyle(true, false), (TFrameStyle{160, 160, 160, 5, 3}));
  EXPECT_EQ(ThumbFrameStyle(false, true), (TFrameStyle{49, 106, 197, 2, 8}));
  EXPECT_EQ(ThumbFrameStyle(false, false), (TFrameStyle{160, 160, 160, 1, 16}));
  EXPECT_EQ(ThumbFrame({10, 20, 120, 120}), (TIntRect{14, 24, 112, 112}));
  EXPECT_EQ(ThumbFrame({10, 20, 19, 120}).Width, 0);  // too narrow: nothing drawn
}

TEST(ThumbRules, SizeLineAndTypeNames) {
  EXPECT_EQ(TypeNames().size(), 35u);
  EXPECT_EQ(TypeNames().front(), "N/A");
  EXPECT_EQ(TypeNames().back(), "MOV");
  auto line = ThumbSizeLine(4000, 3000, 3);
  EXPECT_EQ(line.Left, "4000x3000");
  EXPECT_EQ(line.Right, "JPEG");
  line = ThumbSizeLine(4000, 3000, 40);  // outside the list: no type name
  EXPECT_EQ(line.Left, "4000x3000");
  EXPECT_EQ(line.Right, "");
  line = ThumbSizeLine(0, 3000, 3);
  EXPECT_EQ(line.Left, "");
  EXPECT_EQ(line.Right, "N/A");
  EXPECT_EQ(TypeName(-1), "");
}

// 10 pixels per character, whatever its byte length.
int TenPerChar(std::string_view s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n += 10;
  return n;
}

TEST(ThumbRules, ShortenedNames) {
  EXPECT_EQ(ShortenName("IMG_0001.JPG", TenPerChar), "IMG_0001.JPG");  // 120: fits whole
  // 13 characters do not fit; 8 characters and "..." make 110, 9 would make 120.
  EXPECT_EQ(ShortenName("IMG_00001.JPG", TenPerChar), "IMG_0000...");
  // Chinese characters are never split.
  const std::string name = "北京天安门广场夜景照片第一张.jpg";
  const std::string cut = ShortenName(name, TenPerChar);
  EXPECT_EQ(cut, "北京天安门广场夜...");
  EXPECT_LE(TenPerChar(cut), 115);
  // Nothing fits: stays empty and is tried again later.
  EXPECT_EQ(ShortenName("WWWWWWWWWWWWW", [](std::string_view s) { return int(s.size()) * 200; }),
            "");
}

TEST(ThumbRules, OnlyItemsNearTheVisibleRangeArePainted) {
  EXPECT_TRUE(ThumbItemPainted(1000 - 200, 1000, 1280));
  EXPECT_FALSE(ThumbItemPainted(1000 - 201, 1000, 1280));
  EXPECT_TRUE(ThumbItemPainted(2280, 1000, 1280));
  EXPECT_FALSE(ThumbItemPainted(2281, 1000, 1280));
}

}  // namespace
}  // namespace qv
