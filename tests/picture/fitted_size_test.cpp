// The decoder's fitted copy has exactly the size the viewport measures at fit zoom, for
// odd sizes and every orientation tag: the browser then never takes a fitted copy for
// too small and asks for the whole picture.
#include <gtest/gtest.h>

#include "picture/picture_reader.h"
#include "picture_fixtures.h"
#include "view/fit_rule.h"
#include "view/viewport.h"

namespace qv {
namespace {

TEST(FittedSize, DecoderAndViewportAgreeForOddSizesAndEveryOrientation) {
  const struct {
    QSize Stored, Box;
  } cases[] = {
      {{401, 599}, {128, 100}},  // portrait stored: 66.94 wide, so 67
      {{599, 401}, {128, 100}},  // landscape stored; portrait upright for 5 ... 8
      {{333, 97}, {100, 100}},   // wide: fitted 100 x 29.13
      {{97, 61}, {50, 50}},      // small and odd: fitted 50 x 31.44
      {{300, 200}, {640, 480}},  // fits already: as it is
  };
  for (const auto& c : cases)
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(testing::Message()
                   << c.Stored.width() << "x" << c.Stored.height() << " tag " << orientation
                   << " in " << c.Box.width() << "x" << c.Box.height());
      const bool quarter = orientation >= 5;
      const QSize upright = quarter ? c.Stored.transposed() : c.Stored;
      const TPicture p =
          ReadPicture(test::MakeJpeg(c.Stored.width(), c.Stored.height(), orientation), c.Box);
      ASSERT_TRUE(p.Facts.Decoded);
      EXPECT_EQ(QSize(p.Facts.Width, p.Facts.Height), upright);
      TViewport v;
      v.SetView(c.Box.width(), c.Box.height());
      v.SetPicture(upright.width(), upright.height());
      EXPECT_EQ(p.Image.size(), QSize(v.ScaledWidth(), v.ScaledHeight()));
      const TPixelSize rule =
          FittedSize(upright.width(), upright.height(), c.Box.width(), c.Box.height());
      EXPECT_EQ(p.Image.size(), QSize(rule.Width, rule.Height));
    }
}

}  // namespace
}  // namespace qv
