// The package trailer: the check the player makes before it opens anything.
#include "app/package_check.h"

#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

TEST(PackageCheck, TrailerRules) {
  struct Case {
    int32_t start;
    uint32_t check;
    int32_t expected;
  } cases[] = {
      {5000, 5000u + 0x51584C53u, 5000},
      {5000, 5000u + 0x51584C52u, 0},           // off by one
      {0, 0x51584C53u, 0},                      // offset 0 means no package, check or not
      {-12, uint32_t(-12) + 0x51584C53u, -12},  // negative offsets pass the check
      {0x7FFFFFF0, 0x7FFFFFF0u + 0x51584C53u, 0x7FFFFFF0},  // 32-bit wrap-around
  };
  for (const Case& c : cases) {
    uint8_t t[8];
    StoreLE32(t, uint32_t(c.start));
    StoreLE32(t + 4, c.check);
    EXPECT_EQ(CheckTrailer(t), c.expected) << c.start;
  }
  uint8_t made[8];
  MakeTrailer(123456, made);
  EXPECT_EQ(CheckTrailer(made), 123456);
}

TEST(PackageCheck, FilesWithAndWithoutAPackage) {
  test::TTempDir dir;
  EXPECT_EQ(PackageStartOffset(dir.File("missing")), 0);
  test::WriteFileBytes(dir.File("short"), {1, 2, 3});
  EXPECT_EQ(PackageStartOffset(dir.File("short")), 0);
  TBytes plain(4096, 0x90);  // a copy of the player with nothing appended
  test::WriteFileBytes(dir.File("plain"), plain);
  EXPECT_EQ(PackageStartOffset(dir.File("plain")), 0);
  uint8_t t[8];
  MakeTrailer(4000, t);
  plain.insert(plain.end(), t, t + 8);
  test::WriteFileBytes(dir.File("show"), plain);
  EXPECT_EQ(PackageStartOffset(dir.File("show")), 4000);
}

}  // namespace
}  // namespace qv
