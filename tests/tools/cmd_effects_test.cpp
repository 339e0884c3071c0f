// quorvex-pack effects: one contact sheet per list number, the overview and the index,
// and the usage errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <fstream>
#include <string>

#include "support/db_fixture.h"
#include "support/run_pack.h"

namespace qv {
namespace {

// Relies on QV_TEST_DATA being a string literal set by the build.
std::string Picture(const char* name) {
  return std::string(QV_TEST_DATA) + "/pictures/" + name;
}

TEST(EffectsCommand, RendersASheetPerListNumberAndTheOverview) {
  test::TTempDir dir;
  const std::string out = dir.File("sheets");
  auto r = test::RunPack({"effects", "--out", out, "--size", "32x18", "--from",
                          Picture("fujifilm_finepix_s2pro_iso0.jpg"), "--to",
                          Picture("canon_digital_ixus_19values.jpg")});
  ASSERT_EQ(r.Status, 0) << r.Err;

  // The three-digit pattern keeps overview.png out of the count. QDir sorts by name by default, so
  // the zero-padded numbers come back in list order and the first two names can be checked by
  // position.
  const QStringList sheets =
      QDir(QString::fromStdString(out)).entryList({"[0-9][0-9][0-9]-*.png"}, QDir::Files);
  ASSERT_EQ(sheets.size(), 156);
  EXPECT_EQ(sheets.front(), "001-cross-fade.png");
  EXPECT_EQ(sheets[1], "002-wipe-from-the-left.png");

  // Five frames with 4-pixel gaps; every sheet starts with the same start picture and
  // ends with the same end picture.
  QImage first, last;
  for (const QString& name : sheets) {
    const QImage sheet(QString::fromStdString(out) + "/" + name);
    // The width is 5 * 32 + 4 * 4 = 176. Frames start every 32 + 4 = 36 pixels, which puts the
    // fifth at x = 144.
    ASSERT_EQ(sheet.size(), QSize(5 * 32 + 4 * 4, 18)) << name.toStdString();
    const QImage a = sheet.copy(0, 0, 32, 18), b = sheet.copy(4 * 36, 0, 32, 18);
    // The first sheet supplies the reference frames for all the others.
    if (first.isNull()) first = a, last = b;
    EXPECT_EQ(a, first) << name.toStdString();
    EXPECT_EQ(b, last) << name.toStdString();
  }
  // Without this, sheets that were blank throughout would pass the comparisons above.
  EXPECT_NE(first, last);

  EXPECT_FALSE(QImage(QString::fromStdString(out + "/overview.png")).isNull());
  std::ifstream index(out + "/effects.txt");
  std::string header, line;
  std::getline(index, header);
  // The index opens with a heading, so the second line read is the first effect, its columns
  // separated by tabs.
  std::getline(index, line);
  EXPECT_EQ(line, "1\t1\tcross-fade\t001-cross-fade.png");
}

TEST(EffectsCommand, RejectsBadArguments) {
  test::TTempDir dir;
  const std::string out = dir.File("x");
  // Status 2 marks a command line that is refused, such as --from without --to or a size of 8x8. A
  // well-formed command whose picture can't be read gives 1.
  const struct {
    std::vector<std::string> Args;
    int Status;
  } cases[] = {
      {{"effects"}, 2},
      {{"effects", "--size", "64x36"}, 2},
      {{"effects", "--out", out, "--size", "8x8"}, 2},
      {{"effects", "--out", out, "--size", "wide"}, 2},
      {{"effects", "--out", out, "--from", Picture("canon_ixus_v3.jpg")}, 2},
      {{"effects", "--out", out, "--bogus"}, 2},
      {{"effects", "--out", out, "--from", Picture("no_such.jpg"), "--to",
        Picture("canon_ixus_v3.jpg")},
       1},
  };
  for (const auto& c : cases) {
    auto r = test::RunPack(c.Args);
    EXPECT_EQ(r.Status, c.Status) << c.Args.back() << ": " << r.Err;
  }
}

}  // namespace
}  // namespace qv
