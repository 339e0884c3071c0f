// The focus made of the faces found in a picture: the box around them all, grown for
// hair and chin, kept inside the picture.
#include <gtest/gtest.h>

#include "faces/face_finder.h"

namespace qv {
namespace {

// Results are fractions of a 1000 by 1000 picture. Each face grows by a quarter of its own size
// before the boxes are joined: 100..140 becomes 90..150 and 800..880 becomes 780..900, so the two
// together span 90..900, a width of 0.81.
TEST(FaceFocus, IsTheGrownBoxAroundAllFacesInsideThePicture) {
  struct Case {
    const char* what;
    std::vector<TFaceBox> faces;
    std::optional<TMotionRect> focus;
  } cases[] = {
      {"no face", {}, std::nullopt},
      {"one face, grown by a quarter on each side",
       {{400, 200, 100, 80}},
       TMotionRect{0.375, 0.18, 0.15, 0.12}},
      {"two faces apart",
       {{100, 100, 40, 40}, {800, 600, 80, 80}},
       TMotionRect{0.09, 0.09, 0.81, 0.61}},
      {"a face at the corner is cut at the picture's edge",
       {{0, 900, 100, 100}},
       TMotionRect{0, 0.875, 0.125, 0.125}},
      {"empty boxes and boxes outside the picture are passed over",
       {{10, 10, 0, 5}, {2000, 2000, 50, 50}, {-500, 0, 100, 100}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TMotionRect> f = FocusOfFaces(c.faces, 1000, 1000);
    ASSERT_EQ(f.has_value(), c.focus.has_value());
    // Both sides are empty here, so there are no numbers to compare.
    if (!f) continue;
    EXPECT_NEAR(f->X, c.focus->X, 1e-12);
    EXPECT_NEAR(f->Y, c.focus->Y, 1e-12);
    EXPECT_NEAR(f->W, c.focus->W, 1e-12);
    EXPECT_NEAR(f->H, c.focus->H, 1e-12);
  }
  // A picture without width has no fractions to express a focus in.
  EXPECT_EQ(FocusOfFaces({{1, 1, 5, 5}}, 0, 10), std::nullopt);
}

TEST(FaceFinder, AnImpossiblePictureHasNoFaces) {
  const uint8_t pixels[16] = {};
  // In turn: no pixels, no width, a negative height, rows shorter than the width, a width far
  // beyond the 16 bytes supplied, and a well-formed but blank 4 by 4 picture.
  for (TGreyPixels p : {TGreyPixels{nullptr, 4, 4, 4}, TGreyPixels{pixels, 0, 4, 4},
                        TGreyPixels{pixels, 4, -1, 4}, TGreyPixels{pixels, 4, 4, 3},
                        TGreyPixels{pixels, 1 << 20, 1, 1 << 20}, TGreyPixels{pixels, 4, 4, 4}})
    EXPECT_TRUE(FindFaces(p).empty());
}

}  // namespace
}  // namespace qv
