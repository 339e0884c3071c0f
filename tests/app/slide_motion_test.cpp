// The stored text of a picture's pan and zoom: written and read back, and what a reader
// does with a text it cannot use.
#include "app/slide_motion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace qv {
namespace {

TEST(SlideMotionText, AMoveIsWrittenAsEightNumbersAndReadBack) {
  EXPECT_EQ(MotionText(std::nullopt), "auto");
  const TSlideMotion moves[] = {
      {{0, 0, 1, 1}, {0.25, 0.125, 0.5, 0.5}},
      {{0.1, 0.2, 0.3, 0.4}, {0.5, 0.5, 0.5, 0.5}},
      {{0.33333, 0.66667, 0.33333, 0.33333}, {0, 0, 0.02, 0.02}},
  };
  for (const TSlideMotion& m : moves) {
    const std::string text = MotionText(m);
    SCOPED_TRACE(text);
    bool valid = false;
    std::optional<TSlideMotion> back = ParseMotionText(text, &valid);
    EXPECT_TRUE(valid);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
  }
  EXPECT_EQ(MotionText(moves[0]), "0 0 1 1 0.25 0.125 0.5 0.5");
  // More digits than are kept: five significant ones, close enough to read back.
  std::optional<TSlideMotion> near =
      ParseMotionText(MotionText(TSlideMotion{{1.0 / 3, 0, 2.0 / 3, 1}, {0, 0, 1, 1}}));
  ASSERT_TRUE(near);
  EXPECT_NEAR(near->Start.X, 1.0 / 3, 1e-5);
  EXPECT_LE(near->Start.X + near->Start.W, 1.0);
}

TEST(SlideMotionText, TextsThatAreNotAMoveGiveTheDefaultMove) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"auto", true},
      {"0 0 1 1 0 0 1 1.5", false},        // leaves the picture
      {"-0.1 0 0.5 0.5 0 0 1 1", false},   // starts left of it
      {"0.6 0 0.5 0.5 0 0 1 1", false},    // ends right of it
      {"0 0 0 0.5 0 0 1 1", false},        // an empty rectangle
      {"0 0 0.005 0.005 0 0 1 1", false},  // too small to show
      {"0 0 1 1 0 0 1", false},            // seven numbers
      {"0 0 1 1 0 0 1 1 0", false},        // nine
      {"0 0 1 1 0 0 1 1 x", false},        // trailing junk
      {"0,0 0 1 1 0 0 1 1", false},        // a decimal comma
      {"nan 0 1 1 0 0 1 1", false},
      {"inf 0 1 1 0 0 1 1", false},
      {"AUTO", false},
      {"gentle", false},
      {std::string("0 0 1 1\0 0 0 1 1", 16), false},
      {std::string(5000, '0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    bool valid = !c.valid;
    EXPECT_EQ(ParseMotionText(c.text, &valid), std::nullopt);
    EXPECT_EQ(valid, c.valid);
  }
  // Whitespace around and between the numbers is no fault.
  bool valid = false;
  EXPECT_TRUE(ParseMotionText("  0 0 1 1\t0 0 1 1 ", &valid));
  EXPECT_TRUE(valid);
}

TEST(SlideMotionText, TheTextDoesNotFollowTheLocalesDecimalMark) {
  const char* was = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = was ? was : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma here";
  const TSlideMotion m{{0.25, 0, 0.5, 0.5}, {0, 0, 1, 1}};
  const std::string text = MotionText(m);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "0.25 0 0.5 0.5 0 0 1 1");
}

}  // namespace
}  // namespace qv
