// Decoding ahead: pictures wanted are decoded fitted to the screen off the GUI thread,
// at most three are kept, and what is no longer wanted is dropped.
#include "show/window/decode_ahead.h"

#include <gtest/gtest.h>

#include "app/show_fixture.h"

namespace qv::test {
namespace {

TBytes DataFile(const std::string& name) {
  return ReadFileBytes(std::string(QV_TEST_DATA) + "/pictures/" + name);
}

class DecodeAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TShowSpec showSpec;
    showSpec.Images = {{"a.jpg", 0, DataFile("canon_eos_5d_mark_iii_22mp.jpg")},
                       {"b.jpg", 0, DataFile("canon_ixus_v3.jpg")},
                       {"c.bin", 0, Bytes("not a picture")},
                       {"d.jpg", 0, DataFile("samsung_gt-i9000_orient6.jpg")},
                       {"e.gif", 0, DataFile("gif_still_hopper.gif")}};
    const std::string path = Dir.File("show.exe");
    Cat.DatabaseFile = path;
    Cat.StartOffset = WriteShow(path, showSpec);
    Cat.ShowSettings = &Settings;
    Cat.OpenImages(false);
    ASSERT_EQ(Cat.ImageCount, 5);
  }
  TTempDir Dir;
  TSSExeSettings Settings;
  TMediaCatalogue Cat;
};

TEST_F(DecodeAheadTest, WantedPicturesAreDecodedFittedAndTakenByRecord) {
  TDecodeAhead ahead(Cat, QSize(640, 360));
  ahead.Want({0, 1});
  std::optional<TPicture> a = ahead.Take(0);  // waits for the decode
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->Facts.Decoded);
  EXPECT_LE(a->Image.width(), 640);
  EXPECT_LE(a->Image.height(), 360);
  EXPECT_EQ(a->Facts.Width, 5760);  // the facts keep the full size
  // The same picture the reader gives for the stored bytes.
  TPicture direct = ReadPicture(DataFile("canon_ixus_v3.jpg"), QSize(640, 360));
  std::optional<TPicture> b = ahead.Take(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Image, direct.Image);
  // Never wanted: nothing.
  EXPECT_FALSE(ahead.Take(3));
  // An undecodable file comes back as the reader's blank picture.
  ahead.Want({2});
  std::optional<TPicture> c = ahead.Take(2);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->Facts.Decoded);
}

TEST_F(DecodeAheadTest, KeepsAtMostThreeAndDropsWhatIsNoLongerWanted) {
  TDecodeAhead ahead(Cat, QSize(320, 240));
  ahead.Want({1, 3, 4, 0});  // only the two most likely are taken up
  ahead.WaitIdle();
  EXPECT_EQ(ahead.Kept(), 2u);
  EXPECT_TRUE(ahead.Take(1));
  ahead.Want({4});  // a change of direction: 3 goes, the picture shown stays
  EXPECT_EQ(ahead.Kept(), 2u);
  EXPECT_FALSE(ahead.Take(3));
  ahead.Want({0, 3, 2});
  EXPECT_LE(ahead.Kept(), TDecodeAhead::kMaxKept);
  EXPECT_TRUE(ahead.Take(0));
  EXPECT_TRUE(ahead.Take(3));
  // Positions outside the order are ignored.
  ahead.Want({-1, 99});
  EXPECT_LE(ahead.Kept(), 1u);
}

TEST_F(DecodeAheadTest, PositionsFollowThePlayOrder) {
  Cat.ImageOrder = {4, 3, 2, 1, 0};
  TDecodeAhead ahead(Cat, QSize(320, 240));
  ahead.Want({0});
  std::optional<TPicture> p = ahead.Take(4);  // position 0 is record 4, the GIF
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Facts.Format, "gif");
}

// Seeks back and forth faster than the pictures decode: decodes no longer wanted are
// cancelled mid-way, what is taken is the right picture, and the window closing with a
// decode in flight waits for it. Run under ThreadSanitizer as well.
TEST_F(DecodeAheadTest, ChangesOfMindAndClosingWhileDecoding) {
  const TPicture small = ReadPicture(DataFile("canon_ixus_v3.jpg"), QSize(320, 240));
  for (int round = 0; round < 3; ++round) {
    TDecodeAhead ahead(Cat, QSize(320, 240));
    for (int i = 0; i < 30; ++i) {
      ahead.Want({(i * 3 + round) % 5, (i + 1) % 5});
      EXPECT_LE(ahead.Kept(), TDecodeAhead::kMaxKept);
      if (i % 10 == 9) {
        ahead.Want({1});
        std::optional<TPicture> b = ahead.Take(1);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Image, small.Image);
      }
    }
    ahead.Want({0, 3});  // the big one is decoding when the window goes
  }
}

}  // namespace
}  // namespace qv::test
