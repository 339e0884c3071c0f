// quorvex-pack dump --table NAME --filter EXPRESSION: only the records that pass.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/db_fixture.h"
#include "support/run_pack.h"

namespace qv {
namespace {

using nlohmann::json;

// Every test dumps the same four-row Images table, where n repeats the row's position, and reads
// back which record numbers survive the filter. Musics has no rows; it gives --table something to
// leave out.
class DumpFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDatabaseSchema schema;
    schema.Tables = {{"Images", {{"filename", ftString, 255}, {"n", ftInteger}}, {}},
                     {"Musics", {{"n", ftInteger}}, {}}};
    db = dir.File("show.db");
    CreateDatabaseFile(db, schema);
    const char* names[] = {"a.JPG", "b.png", "c.jpg", "照片.jpg"};
    test::AppendRecords(db, "Images", 4, [&](TTinyTable& t, int i) {
      t.FieldByName("filename").SetAsString(names[i]);
      t.FieldByName("n").SetAsInteger(i);
    });
  }
  // Record numbers of the one table dumped.
  static std::vector<int> RecNos(const test::TRunResult& r) {
    // Parsing throws on anything that isn't JSON, so callers check the exit status before they
    // come here.
    json doc = json::parse(r.Out);
    EXPECT_EQ(doc["tables"].size(), 1u);
    std::vector<int> out;
    for (const auto& rec : doc["tables"][0]["records"]) out.push_back(rec["recno"].get<int>());
    return out;
  }
  test::TTempDir dir;
  std::string db;
};

TEST_F(DumpFilterTest, PrintsOnlyTheRecordsThatPass) {
  // LIKE respects case by default, so a.JPG (record 0) drops out of '%.jpg' until caseInsensitive
  // brings it back. With =, a trailing * matches a prefix: 'c*' finds c.jpg. Under
  // noPartialCompare the same text matches no row.
  const struct {
    std::vector<std::string> Extra;
    std::vector<int> Expected;
  } cases[] = {
      {{"--filter", "filename LIKE '%.jpg'"}, {2, 3}},
      {{"--filter", "filename LIKE '%.jpg'", "--filter-options", "caseInsensitive"}, {0, 2, 3}},
      {{"--filter", "filename = 'c*'"}, {2}},
      {{"--filter", "filename = 'c*'", "--filter-options", "noPartialCompare"}, {}},
      {{"--filter", "n >= 1 AND n < 3"}, {1, 2}},
  };
  for (const auto& c : cases) {
    // The table was created as "Images"; the lower-case spelling also checks that --table ignores
    // case.
    std::vector<std::string> args = {"dump", db, "--table", "images"};
    args.insert(args.end(), c.Extra.begin(), c.Extra.end());
    auto r = test::RunPack(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(RecNos(r), c.Expected) << c.Extra[1];
  }
}

TEST_F(DumpFilterTest, AFilterThatDoesNotParseFailsWithItsMessage) {
  const struct {
    std::string Filter, Message;
  } cases[] = {
      {"n > 1 > 2", "过滤表达式不正确地被终止"},
      {"filename = 1", "表达式中类型不匹配"},
      {"size = 1", "Field 'size' not found"},
  };
  // A filter that fails to parse gives status 1, its message alone on standard error, and no
  // partial JSON.
  for (const auto& c : cases) {
    auto r = test::RunPack({"dump", db, "--table", "Images", "--filter", c.Filter});
    EXPECT_EQ(r.Status, 1) << c.Filter;
    EXPECT_EQ(r.Err, c.Message + "\n");
    EXPECT_EQ(r.Out, "");
  }
  // Misused options give status 2, which keeps them apart from a bad expression.
  EXPECT_EQ(test::RunPack({"dump", db, "--filter", "n = 1"}).Status, 2) << "needs --table";
  EXPECT_EQ(test::RunPack({"dump", db, "--table", "Images", "--filter", "n = 1", "--filter-options",
                           "sloppy"})
                .Status,
            2);
}

}  // namespace
}  // namespace qv
