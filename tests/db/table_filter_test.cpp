// The cursor's filter: applying and removing it, progress, the record handler, failed
// changes, options, and the find operations.
#include <gtest/gtest.h>

#include "db/db_error.h"
#include "db/storage.h"
#include "db/table.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

// Leaves the table named but closed, so each test picks its own order of Open and filter calls.
// Field n is the append number, which the expected lists use: 0 pear, 1 Apple, 2 fig, 3 apricot, 4
// Ape. The stream is declared before the table and so outlives it.
class FilterCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDatabaseSchema schema;
    schema.Tables = {{"T", {{"n", ftInteger}, {"s", ftString, 10}}, {{"bys", 0, {"s"}}}}};
    mem = std::make_unique<TMemoryStream>(BuildDatabaseImage(schema));
    const char* names[] = {"pear", "Apple", "fig", "apricot", "Ape"};
    test::AppendRecords(
        mem->Name(), "T", 5,
        [&](TTinyTable& t, int i) {
          t.FieldByName("n").SetAsInteger(i);
          t.FieldByName("s").SetAsString(names[i]);
        },
        mtMemory);
    table.SetMediumType(mtMemory);
    table.SetDatabaseName(mem->Name());
    table.SetTableName("T");
  }
  // Walks the whole view, so the cursor is at the end afterwards.
  std::vector<int> View() {
    std::vector<int> out;
    for (table.First(); !table.Eof(); table.Next())
      out.push_back(table.FieldByName("n").AsInteger());
    return out;
  }
  int Current() { return table.FieldByName("n").AsInteger(); }

  std::unique_ptr<TMemoryStream> mem;
  TTinyTable table;
};

TEST_F(FilterCursorTest, ApplyingReportsProgressAndRemovingRestoresTheView) {
  table.SetIndexName("bys");
  table.Open();
  std::vector<int> progress;
  table.OnFilterProgress = [&](TTinyTable&, int percent) { progress.push_back(percent); };
  table.SetFilter("s LIKE 'ap%'");
  table.SetFiltered(true);
  // One call per record, before it counts as done: record i of 5 reports i * 100 / 5, so 100 is
  // not reported.
  EXPECT_EQ(progress, (std::vector<int>{0, 20, 40, 60, 80}));
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(View(), (std::vector<int>{3}));
  // The first option ignores case, so Ape and Apple now join apricot.
  table.SetFilterOptions({true, false});  // re-applied at once
  EXPECT_EQ(View(), (std::vector<int>{4, 1, 3})) << "index order kept";
  table.SetFiltered(false);
  EXPECT_EQ(View(), (std::vector<int>{4, 1, 3, 2, 0}));
}

TEST_F(FilterCursorTest, RecordHandlerAndExpressionMustBothAccept) {
  table.Open();
  // The handler turns away n = 1 and the expression n = 4, which leaves 0, 2 and 3.
  table.OnFilterRecord = [&](TTinyTable& t) { return t.FieldByName("n").AsInteger() != 1; };
  table.SetFilter("n < 4");
  table.SetFiltered(true);
  EXPECT_EQ(View(), (std::vector<int>{0, 2, 3}));
}

TEST_F(FilterCursorTest, AFaultyFilterChangesNothing) {
  table.Open();
  table.SetFilter("n > 2");
  table.SetFiltered(true);
  EXPECT_THROW(table.SetFilter("n >"), EDatabaseError);
  EXPECT_EQ(table.Filter(), "n > 2");
  EXPECT_EQ(View(), (std::vector<int>{3, 4}));
  try {
    // This text parses but compares a string with a number, so it fails at a later stage than "n
    // >" does. The earlier view must survive both.
    table.SetFilter("s = 1");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "表达式中类型不匹配");
  }
  EXPECT_EQ(View(), (std::vector<int>{3, 4}));
}

TEST_F(FilterCursorTest, FilteredWhileClosedAppliesAtOpen) {
  // With the second option off, the trailing "*" matches any ending. No index is set, so the
  // records come in append order.
  table.SetFilter("s = 'a*'");
  table.SetFilterOptions({true, false});
  table.SetFiltered(true);
  table.Open();
  EXPECT_EQ(View(), (std::vector<int>{1, 3, 4}));
  table.Close();
  // While the table is closed an unknown field goes unnoticed; Open reports it and leaves the
  // table closed.
  table.SetFilter("nosuch = 1");
  EXPECT_THROW(table.Open(), EDatabaseError);
  EXPECT_FALSE(table.Active());
}

TEST_F(FilterCursorTest, FindMovesAmongMatchingRecordsWithoutFiltering) {
  table.Open();
  table.SetFilter("s LIKE '%p%'");  // pear, Apple, apricot, Ape
  ASSERT_FALSE(table.Filtered());
  // The filter text alone hides nothing; the find calls below use it to choose their stops.
  EXPECT_EQ(table.RecordCount(), 5);
  ASSERT_TRUE(table.FindFirst());
  EXPECT_EQ(Current(), 0);
  ASSERT_TRUE(table.FindNext());
  EXPECT_EQ(Current(), 1);
  ASSERT_TRUE(table.FindNext());
  EXPECT_EQ(Current(), 3) << "fig skipped";
  ASSERT_TRUE(table.FindNext());
  EXPECT_EQ(Current(), 4);
  EXPECT_FALSE(table.FindNext());
  EXPECT_EQ(Current(), 4) << "no match: the position stays";
  ASSERT_TRUE(table.FindPrior());
  EXPECT_EQ(Current(), 3);
  ASSERT_TRUE(table.FindLast());
  EXPECT_EQ(Current(), 4);
  table.SetFilter("s = 'fig'");
  ASSERT_TRUE(table.FindLast());
  EXPECT_EQ(Current(), 2);
  // fig is the only match, so there is nothing before it and the cursor stays.
  EXPECT_FALSE(table.FindPrior());
  EXPECT_EQ(Current(), 2);
}

TEST_F(FilterCursorTest, LocateAgreesThroughTheIndexAndByScanning) {
  table.Open();
  // "bys" is case-sensitive: a case-sensitive locate uses it, a case-insensitive one scans.
  for (bool ci : {false, true}) {
    SCOPED_TRACE(ci);
    EXPECT_TRUE(table.Locate("s", {std::string("apr")}, {ci, true}));
    EXPECT_EQ(Current(), 3);
    // Only the search that ignores case finds "Apple", so the expected result is ci itself.
    EXPECT_EQ(table.Locate("s", {std::string("APPLE")}, {ci, false}), ci);
    // A partial key has to be the start of the stored value; "figs" is longer than "fig" and
    // doesn't match.
    EXPECT_FALSE(table.Locate("s", {std::string("figs")}, {ci, true}));
  }
}

}  // namespace
}  // namespace qv
