// The stored text of a picture's pan and zoom: written and read back, and what a reader
// does with a text it cannot use.
#include "app/slide_motion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <sstream>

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

TEST(SlideMotionText, AFocusIsTheDefaultMoveAroundIt) {
  const TStoredMotion focused{std::nullopt, TMotionRect{0.055, 0.1, 0.5, 0.25}};
  const std::string text = StoredMotionText(focused);
  EXPECT_EQ(text, "focus 0.055 0.1 0.5 0.25");
  bool valid = false;
  EXPECT_EQ(ParseStoredMotion(text, &valid), focused);
  EXPECT_TRUE(valid);
  // The reader of a picture's own move sees the default move in it, and no fault.
  valid = false;
  EXPECT_EQ(ParseMotionText(text, &valid), std::nullopt);
  EXPECT_TRUE(valid);
  // A reader that knows only the eight numbers fails on the word, as on any text that is
  // not a move: the default move stands there too.
  std::istringstream old(text);
  double first = 0;
  EXPECT_FALSE(old >> first);
  // An own move wins over a focus when both are given; the plain forms are unchanged.
  const TSlideMotion own{{0, 0, 1, 1}, {0.25, 0.125, 0.5, 0.5}};
  EXPECT_EQ(StoredMotionText({own, TMotionRect{0.1, 0.1, 0.1, 0.1}}), MotionText(own));
  EXPECT_EQ(StoredMotionText({}), "auto");
  EXPECT_EQ(ParseStoredMotion(MotionText(own)), (TStoredMotion{own, std::nullopt}));
  // A focus may be small (a face far off in a wide picture) but not empty or outside.
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"focus 0.5 0.5 0.001 0.002", true},  {"focus  0.1 0.1 0.2 0.2 ", true},
      {"focus 0 0 0 0.5", false},           {"focus 0.9 0 0.2 0.5", false},
      {"focus -0.1 0 0.2 0.5", false},      {"focus 0.1 0.1 0.2", false},
      {"focus 0.1 0.1 0.2 0.2 0.2", false}, {"focus0.1 0.1 0.2 0.2", false},
      {"focus nan 0.1 0.2 0.2", false},     {"focus 0,1 0.1 0.2 0.2", false},
      {"FOCUS 0.1 0.1 0.2 0.2", false},     {"focus", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    valid = !c.valid;
    const TStoredMotion m = ParseStoredMotion(c.text, &valid);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(m.Focus.has_value(), c.valid);
    EXPECT_EQ(m.Own, std::nullopt);
  }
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
