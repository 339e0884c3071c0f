#include "show/caption_layout.h"

#include <gtest/gtest.h>

#include <climits>

namespace qv {
namespace {

TEST(CaptionLayout, WrapWidthByAnchorOffsetAndShadow) {
  struct Case {
    int width, position, x;
    bool shadow;
    int want;
  } cases[] = {
      {800, 6, -20, false, 800 - 28},  // bottom right moved 20 left: width - 8 - 20
      {800, 1, 30, false, 800 - 68},   // centred anchors lose twice the offset
      {800, 3, -30, false, 800 - 68},
      {800, 5, 30, true, 800 - 70},   // the shadow takes 2 more
      {800, 0, 15, false, 800 - 23},  // left anchors lose the offset
      {800, 4, -15, false, 800 - 8 + 15},
      {800, 2, 10, false, 800 + 2},   // right anchors gain it
      {800, 9, 500, false, 800 - 8},  // unknown anchor: offset ignored
      {150, 6, -60, false, 100},      // never below 100
      {1, 0, 0, true, 100},
      {800, 1, INT_MIN, false, 100},  // no overflow
      {800, 2, INT_MAX, false, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaptionWrapWidth(c.width, c.position, c.x, c.shadow), c.want)
        << c.width << " " << c.position << " " << c.x << " " << c.shadow;
}

TEST(CaptionLayout, BitmapSizeAndLineTops) {
  // Three lines, the middle one blank (one text line high): 3 apart, 2 from the top.
  std::vector<TCaptionExtent> lines = {{120, 19}, {5, 19}, {200, 38}};
  EXPECT_EQ(CaptionBitmapSize(lines), (TCaptionPoint{208, 19 + 3 + 19 + 3 + 38 + 6}));
  EXPECT_EQ(CaptionLineTops(lines), (std::vector<int>{2, 24, 46}));
  EXPECT_EQ(CaptionBitmapSize({}), (TCaptionPoint{8, 6}));
}

TEST(CaptionLayout, PlaceCaptionAnchors) {
  // Picture 801 x 601, bitmap 101 x 51; odd sizes show the division towards zero.
  struct Case {
    int position;
    bool shadow;
    int x, y;
    TCaptionPoint want;
  } cases[] = {
      {0, false, 0, 0, {0, 0}},
      {1, false, 0, 0, {400 - 50, 0}},
      {2, false, 0, 0, {700, 0}},
      {3, false, 0, 0, {350, 300 - 25}},
      {4, false, 0, 0, {0, 550}},
      {5, false, 0, 0, {350, 550}},
      {6, false, 0, 0, {700, 550}},
      // Bottom-right corner 20 left of and 10 above the picture's corner.
      {6, false, -20, -10, {801 - 101 - 20, 601 - 51 - 10}},
      // Centred, then moved 30 right.
      {1, false, 30, 0, {350 + 30, 0}},
      // The shadow's 3 pixels count in the centre anchors too: 104 / 2, 54 / 2.
      {3, true, 0, 0, {400 - 52, 300 - 27}},
      {6, true, 0, 0, {801 - 104, 601 - 54}},
      {7, false, 5, 6, {5, 6}},  // unknown anchor: top left
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceCaption(801, 601, 101, 51, c.shadow, c.position, c.x, c.y), c.want)
        << c.position << " " << c.shadow << " " << c.x << " " << c.y;
  // A caption wider than the picture: division towards zero, not down.
  EXPECT_EQ(PlaceCaption(11, 11, 31, 31, false, 3, 0, 0), (TCaptionPoint{5 - 15, 5 - 15}));
  EXPECT_EQ(PlaceCaption(10, 10, 10, 10, false, 6, INT_MAX, INT_MIN),
            (TCaptionPoint{INT_MAX, INT_MIN}));
}

TEST(CaptionLayout, OpacityRoundsHalvesToEven) {
  const std::pair<int, int> cases[] = {{0, 0},    {10, 26},   {50, 128},   {30, 76},
                                       {70, 178}, {90, 230},  {100, 255},  {1, 3},
                                       {-5, 0},   {250, 255}, {INT_MIN, 0}};
  for (auto [trans, want] : cases) EXPECT_EQ(CaptionOpacity(trans), want) << trans;
}

TEST(CaptionLayout, LinesSplitAndBlankTest) {
  EXPECT_EQ(SplitCaptionLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitCaptionLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitCaptionLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitCaptionLines("\n"), std::vector<std::string>{""});
  EXPECT_TRUE(IsBlankCaptionText(" \r\n\t \x01"));
  EXPECT_FALSE(IsBlankCaptionText(" \r\n. "));
  EXPECT_FALSE(IsBlankCaptionText("标题"));
}

TEST(CaptionLayout, ExpandedValuesWithLineBreaksGiveMoreLines) {
  TPictureFacts facts;
  facts.Width = 640;
  facts.Height = 480;
  facts.HasComment = true;
  facts.Comment = "first\nsecond\r\n";
  EXPECT_EQ(ExpandCaptionLines("($I)", facts, "D:\\a\\b.jpg", 0, 0),
            (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ExpandCaptionLines("($C1) ($A)x($B)\r\n\r\nend", facts, "D:\\a\\b.jpg", 0, 0),
            (std::vector<std::string>{"b.jpg 640x480", "", "end"}));
  // Placeholders that all expand to nothing leave only blanks.
  EXPECT_EQ(ExpandCaptionLines("($E)($H1)", facts, "x.jpg", 0, 0), (std::vector<std::string>{""}));
}

TEST(CaptionLayout, FitToView) {
  using F = TCaptionFit;
  struct Case {
    int wp, hp, wv, hv;
    bool stretch;
    F want;
  } cases[] = {
      {400, 300, 800, 600, false, {}},                    // small, no stretch: untouched
      {800, 600, 800, 600, false, {}},                    // exactly the view
      {400, 300, 800, 800, true, {F::ToWidth, 800}},      // small and stretched: wider side wins
      {2000, 500, 600, 1000, false, {F::ToWidth, 600}},   // wide picture, tall window
      {500, 2000, 1000, 600, false, {F::ToHeight, 600}},  // tall picture, wide window
      {1600, 1200, 800, 600, false, {F::ToHeight, 600}},  // equal ratios: to the height
      {900, 100, 800, 600, false, {F::ToWidth, 800}},     // only one side too large
      {0, 0, 800, 600, true, {}},
      {100, 100, 0, 0, true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitForCaptionSize(c.wp, c.hp, c.wv, c.hv, c.stretch), c.want)
        << c.wp << "x" << c.hp << " in " << c.wv << "x" << c.hv;
}

}  // namespace
}  // namespace qv
