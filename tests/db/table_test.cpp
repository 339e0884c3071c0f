// Table storage and the cursor over real database files: layout of appended records,
// orders, deletes, blobs and their capacities, unique keys, record numbers.
#include "db/table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/byte_order.h"
#include "db/database.h"
#include "base/date_time.h"
#include "db/db_error.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

using test::AppendRecords;
using test::GetBlob;
using test::SetBlob;

// Each test works on real files in its own temporary directory. Reopening a table, or reading the
// file's bytes, shows what was actually written.
class TableTest : public ::testing::Test {
 protected:
  std::string Create(const std::vector<TTableSpec>& tables, bool compressed = false) {
    TDatabaseSchema schema;
    schema.Compressed = compressed;
    schema.Tables = tables;
    // The counter gives each database in a test a new file name.
    std::string path = dir.File("db" + std::to_string(++count));
    CreateDatabaseFile(path, schema);
    return path;
  }
  // The blob must stay the third field: tests reach its descriptor through FieldDefs()[2].
  static TTableSpec Simple() {
    return {"T", {{"n", ftInteger}, {"s", ftString, 10}, {"b", ftBlob}}, {}};
  }
  // Record numbers of the cursor's view, in order.
  static std::vector<int> Order(TTinyTable& t) {
    std::vector<int> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName("n").AsInteger());
    return out;
  }
  test::TTempDir dir;
  int count = 0;
};

TEST_F(TableTest, EveryFieldTypeRoundTrips) {
  std::string db = Create({test::EveryTypeTable()});
  // Has both a date and a time of day, so the day field must lose the time and the clock field the
  // date.
  const double stamp = *EncodeDateTime({2006, 7, 8, 9, 5, 3, 250});
  AppendRecords(db, "T", 2, [&](TTinyTable& t, int i) {
    t.FieldByName("name").SetAsString(i ? "第二" : "First");
    t.FieldByName("code").SetAsString("ABCDEFG");  // cut to the declared 4
    t.FieldByName("small").SetAsInteger(-12);
    t.FieldByName("int").SetAsInteger(-100000);
    t.FieldByName("word").SetAsInteger(65535);
    t.FieldByName("flag").SetAsBoolean(true);
    t.FieldByName("real").SetAsFloat(3.25);
    t.FieldByName("money").SetAsFloat(12.5);
    t.FieldByName("day").SetAsDateTime(stamp);
    t.FieldByName("clock").SetAsDateTime(stamp);
    t.FieldByName("stamp").SetAsDateTime(stamp);
    t.FieldByName("big").SetAsLargeInt(int64_t(1) << 40);
    SetBlob(t, "data", {1, 2, 3});
    t.FieldByName("memo").SetAsString("备注");
  });
  TTinyTable t;
  t.SetDatabaseName(db);
  // Filled as "T" but opened as "t", and the auto-increment field is read as both "ID" and "id":
  // case doesn't matter in these names.
  t.SetTableName("t");
  t.Open();
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 1);  // auto-increment from 0
  EXPECT_EQ(t.FieldByName("name").AsString(), "First");
  EXPECT_EQ(t.FieldByName("code").AsString(), "ABCD");
  EXPECT_EQ(t.FieldByName("small").AsInteger(), -12);
  EXPECT_EQ(t.FieldByName("int").AsInteger(), -100000);
  EXPECT_EQ(t.FieldByName("word").AsInteger(), 65535);
  EXPECT_TRUE(t.FieldByName("flag").AsBoolean());
  // 3.25 and 12.5 are exact in binary, so equality is fair. The times below get a tolerance of
  // 1e-9 day, about 0.09 ms.
  EXPECT_EQ(t.FieldByName("real").AsFloat(), 3.25);
  EXPECT_EQ(t.FieldByName("money").AsFloat(), 12.5);
  EXPECT_EQ(t.FieldByName("day").AsDateTime(), std::trunc(stamp));
  EXPECT_NEAR(t.FieldByName("clock").AsDateTime(), stamp - std::trunc(stamp), 1e-9);
  EXPECT_NEAR(t.FieldByName("stamp").AsDateTime(), stamp, 1e-9);
  // Needs more than 32 bits, so a value cut to an int would show.
  EXPECT_EQ(t.FieldByName("big").AsLargeInt(), int64_t(1) << 40);
  EXPECT_EQ(GetBlob(t, "data"), (TBytes{1, 2, 3}));
  EXPECT_EQ(t.FieldByName("memo").AsString(), "备注");
  t.Next();
  EXPECT_EQ(t.FieldByName("name").AsString(), "第二");
  EXPECT_EQ(t.FieldByName("id").AsInteger(), 2);
  EXPECT_THROW(t.FieldByName("data").AsBytes(), EDatabaseError);  // blobs only as streams
}

TEST_F(TableTest, ThousandsOfRecordsSpanRecordTabBlocks) {
  std::string db = Create({{"T", {{"n", ftInteger}}, {{"ix", tiDescending, {"n"}}}}});
  AppendRecords(db, "T", 2500, [](TTinyTable& t, int i) { t.FieldByName("n").SetAsInteger(i); });

  // The file: a chain of three record tab blocks, the second's position stored in the
  // first 4 bytes of the first.
  TBytes file = test::ReadFileBytes(db);
  // In this table header the first tab block's position is at offset 33 and the record count at
  // offset 37, both as little-endian 32-bit numbers.
  const uint8_t* h = file.data() + 10837;
  EXPECT_EQ(LoadLE32(h + 37), 2500);
  int32_t b1 = LoadLE32(h + 33);
  int32_t b2 = LoadLE32(file.data() + b1);
  int32_t b3 = LoadLE32(file.data() + b2);
  EXPECT_GT(b2, b1);
  EXPECT_GT(b3, b2);
  // A next position of 0 ends the chain.
  EXPECT_EQ(LoadLE32(file.data() + b3), 0);

  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 2500);
  // RecNo counts from 1 while n counts from 0, so record 1025 holds 1024.
  t.SetRecNo(1025);
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 1024);
  t.SetIndexName("IX");  // descending index order read from the file
  // The cursor stood on n = 1024; setting the index puts it on the first record of the new order,
  // here the highest key.
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 2499);
  t.Last();
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 0);
}

TEST_F(TableTest, DeletedRecordsLeaveEveryOrderButKeepTheirNumbers) {
  std::string db = Create({{"T", {{"n", ftInteger}}, {{"ix", 0, {"n"}}}}});
  // Appended out of key order: the index head is record 2 (key 1).
  const int keys[] = {30, 20, 1, 40};
  AppendRecords(db, "T", 4,
                [&](TTinyTable& t, int i) { t.FieldByName("n").SetAsInteger(keys[i]); });
  {
    // The inner scope ends this table's life, so the orders checked further down come from a fresh
    // open of the file.
    TTinyTable t;
    t.SetDatabaseName(db);
    t.SetTableName("T");
    t.SetIndexName("ix");
    t.Open();
    EXPECT_EQ(Order(t), (std::vector<int>{1, 20, 30, 40}));
    t.First();  // the head of the index list
    t.Delete();
    EXPECT_EQ(Order(t), (std::vector<int>{20, 30, 40}));
  }
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.SetIndexName("ix");
  t.Open();
  EXPECT_EQ(Order(t), (std::vector<int>{20, 30, 40})) << "a deleted head still leads to the rest";
  // An empty index name selects record order: the keys as appended, without the deleted 1.
  t.SetIndexName("");
  EXPECT_EQ(Order(t), (std::vector<int>{30, 20, 40}));
  t.Append();
  t.FieldByName("n").SetAsInteger(25);
  t.Post();
  // Numbers here start at 0. The four appended records took 0 to 3, and deleted record 2 still
  // holds its number, so the new one gets 4.
  EXPECT_EQ(t.CurrentRecordNumber(), 4) << "record numbers are never reused";
  t.SetIndexName("ix");
  // The record was added while no index was selected, yet it has to appear in its sorted place in
  // "ix" too.
  EXPECT_EQ(Order(t), (std::vector<int>{20, 25, 30, 40}));
}

TEST_F(TableTest, BlobCapacitiesAndRewrites) {
  std::string db = Create({Simple()});
  // Sizes on both sides of a 64-byte step. A new blob gets size / 64 + 1 steps, so 63 gets 64
  // bytes, but an exact 64 gets 128 and 128 gets 192.
  const size_t sizes[] = {0, 63, 64, 128};
  AppendRecords(db, "T", 4, [&](TTinyTable& t, int i) {
    t.FieldByName("n").SetAsInteger(i);
    SetBlob(t, "b", TBytes(sizes[i], uint8_t('a' + i)));
  });
  // Reads the blob's descriptor from the raw file, at the record's position plus the field's
  // offset. The three numbers are the data's position, its size and its capacity. The record index
  // starts at 0.
  auto descriptor = [&](int rec) {
    TTinyTable t;
    t.SetDatabaseName(db);
    t.SetTableName("T");
    t.Open();
    int32_t recPos = t.TableIO()->OrderList(0)[size_t(rec)].RecPos;
    int off = t.TableIO()->FieldDefs()[2].Offset;
    TBytes file = test::ReadFileBytes(db);
    const uint8_t* d = file.data() + recPos + off;
    return std::vector<int32_t>{LoadLE32(d), LoadLE32(d + 4), LoadLE32(d + 8)};
  };
  EXPECT_EQ(descriptor(0)[2], 64);
  EXPECT_EQ(descriptor(1)[2], 64);
  EXPECT_EQ(descriptor(2)[2], 128);
  EXPECT_EQ(descriptor(3)[2], 192);

  // Takes the same 0-based index as the descriptor helper, while SetRecNo counts from 1. The table
  // goes out of scope on return, before the file is looked at again.
  auto rewrite = [&](int rec, size_t n) {
    TTinyTable t;
    t.SetDatabaseName(db);
    t.SetTableName("T");
    t.Open();
    t.SetRecNo(rec + 1);
    t.Edit();
    SetBlob(t, "b", TBytes(n, 'z'));
    t.Post();
  };
  // Kept to tell a rewrite in place from a move: only the position reveals the difference.
  std::vector<int32_t> before = descriptor(1);
  rewrite(1, 64);  // exactly the capacity: in place
  EXPECT_EQ(descriptor(1), (std::vector<int32_t>{before[0], 64, 64}));
  rewrite(1, 65);  // one byte more: moved to the end
  std::vector<int32_t> moved = descriptor(1);
  EXPECT_NE(moved[0], before[0]);
  EXPECT_EQ(moved[2], 128);
  // The full capacity of 128 is present in the file, not just the 65 bytes in use, so position
  // plus capacity reaches the end of the file.
  EXPECT_EQ(int64_t(moved[0]) + 128, int64_t(test::ReadFileBytes(db).size()));
  rewrite(1, 500);  // the last thing in the file: grows where it is
  EXPECT_EQ(descriptor(1)[0], moved[0]);
  // 500 / 64 + 1 is 8 steps, so the capacity is 512.
  EXPECT_EQ(descriptor(1)[2], 512);

  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  t.SetRecNo(2);
  EXPECT_EQ(GetBlob(t, "b"), TBytes(500, 'z'));
  // Record 3's blob must be unchanged by the three rewrites of its neighbour.
  t.SetRecNo(3);
  EXPECT_EQ(GetBlob(t, "b"), TBytes(64, 'c'));
}

TEST_F(TableTest, CompressedBlobsRoundTrip) {
  std::string db = Create({Simple()}, /*compressed=*/true);
  TBytes big(3 * 1024 * 1024, 0);
  // Runs of 1000 equal bytes compress well, while the changing values would expose data put back
  // in the wrong order. At 3 MiB the file must stay below about 314 KB.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i / 1000);
  AppendRecords(db, "T", 1, [&](TTinyTable& t, int) { SetBlob(t, "b", big); });
  EXPECT_LT(test::ReadFileBytes(db).size(), big.size() / 10);
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  auto s = t.CreateBlobStream(t.FieldByName("b"), bmRead);
  // The stream reports the unpacked size and starts at 0, ready to be read.
  EXPECT_EQ(s->Size(), int64_t(big.size()));
  EXPECT_EQ(s->Position(), 0);
  EXPECT_EQ(s->Bytes(), big);
}

TEST_F(TableTest, BlobsAreReadOnlyWhenAsked) {
  std::string db = Create({Simple()});
  AppendRecords(db, "T", 1, [](TTinyTable& t, int) { SetBlob(t, "b", TBytes(100, 7)); });
  // Point the blob outside the file: reading the record still works, the blob fails.
  TBytes file = test::ReadFileBytes(db);
  TTinyTable probe;
  probe.SetDatabaseName(db);
  probe.SetTableName("T");
  probe.Open();
  // The blob's position is the first number of its descriptor, so this is the place in the file to
  // overwrite. Size and capacity keep their values.
  int32_t pos = probe.TableIO()->OrderList(0)[0].RecPos + probe.TableIO()->FieldDefs()[2].Offset;
  // Closed before the file is rewritten, so the next open works from the changed bytes.
  probe.Close();
  // Still positive as a signed 32-bit number, but far beyond the end of this small file.
  StoreLE32(file.data() + pos, 0x7FFFFF00);
  test::WriteFileBytes(db, file);
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  // Opening and reading another field must not touch the blob. n was not set when the record was
  // appended and reads as 0.
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 0);
  EXPECT_THROW(GetBlob(t, "b"), EDatabaseError);
}

TEST_F(TableTest, UniqueKeysAreEnforcedWithTheKeyInTheMessage) {
  std::string db = Create({{"T",
                            {{"a", ftInteger}, {"s", ftString, 10}},
                            {{"pk", tiPrimary | tiCaseInsensitive, {"s", "a"}}}}});
  // Both records share the string, so only the pair of fields is unique: (key, 0) and (key, 1).
  AppendRecords(db, "T", 2, [](TTinyTable& t, int i) {
    t.FieldByName("a").SetAsInteger(i);
    t.FieldByName("s").SetAsString("key");
  });
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  t.Append();
  t.FieldByName("a").SetAsInteger(1);
  t.FieldByName("s").SetAsString("KEY");
  try {
    t.Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    // The values appear in the index's field order, s then a, although the table declares a first.
    // The text is the one just entered, not the stored "key".
    EXPECT_STREQ(e.what(), "Invalid unique field value 'KEY,1'");
  }
  // Drops the refused record before the cursor moves on.
  t.Cancel();
  // Re-posting a record with its own key is not a violation; taking another's is.
  t.First();
  // "Key" with 0 equals this record's own old key when case is ignored, so the check has to leave
  // the record itself out.
  t.Edit();
  t.FieldByName("s").SetAsString("Key");
  EXPECT_NO_THROW(t.Post());
  t.First();
  t.Edit();
  // Now the key would be (Key, 1), which the second record holds.
  t.FieldByName("a").SetAsInteger(1);
  EXPECT_THROW(t.Post(), EDatabaseError);
}

TEST_F(TableTest, RecordNumbersAndEndOfData) {
  std::string db = Create({Simple()});
  {
    TTinyTable t;
    t.SetDatabaseName(db);
    t.SetTableName("T");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_TRUE(t.Eof());
    // With no records there is no current one, and RecNo is 0; otherwise it starts at 1.
    EXPECT_EQ(t.RecNo(), 0);
  }
  AppendRecords(db, "T", 3, [](TTinyTable& t, int i) { t.FieldByName("n").SetAsInteger(i * 10); });
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  EXPECT_EQ(t.RecNo(), 1);
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 20);
  t.SetRecNo(4);  // count + 1 is ignored
  EXPECT_EQ(t.RecNo(), 3);
  t.SetRecNo(0);  // lands on the first record
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 0);
  t.Last();
  t.Next();
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 20) << "the last record stays readable";
  // Taken while Eof is set, the bookmark still refers to the last record.
  auto bm = t.GetBookmark();
  t.First();
  t.GotoBookmark(bm);
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 20);
  // No record has this number, so the jump throws instead of landing somewhere near.
  EXPECT_THROW(t.GotoBookmark(99), EDatabaseError);
}

TEST_F(TableTest, DateTimeOfDayZeroReadsAsThe1899Epoch) {
  std::string db = Create({{"T", {{"d", ftDateTime}, {"x", ftDate}}, {}}});
  // The callback sets nothing, so both fields keep what a new record starts with.
  AppendRecords(db, "T", 1, [](TTinyTable&, int) {});  // new records: date-time 0
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  // The stored double counts milliseconds: 693594 days of 86,400,000 ms each. AsDateTime takes
  // those days off, so the same bytes read as 0.0. The product is a whole number below 2^53, so
  // exact comparison works.
  EXPECT_EQ(LoadLEDouble(t.FieldByName("d").AsBytes().data()), 693594.0 * 86400000.0);
  EXPECT_EQ(t.FieldByName("d").AsDateTime(), 0.0);
  // A new date field starts as today, not as zero. The tolerance of one day covers a run that
  // passes midnight.
  EXPECT_NEAR(t.FieldByName("x").AsDateTime(), std::trunc(NowDateTime()), 1.0);
}

TEST_F(TableTest, LocateThroughAnIndexOrByScanning) {
  std::string db =
      Create({{"T", {{"n", ftInteger}, {"s", ftString, 10}}, {{"bys", tiCaseInsensitive, {"s"}}}}});
  const char* names[] = {"pear", "Apple", "fig", "apricot"};
  AppendRecords(db, "T", 4, [&](TTinyTable& t, int i) {
    t.FieldByName("n").SetAsInteger(i);
    t.FieldByName("s").SetAsString(names[i]);
  });
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  t.Open();
  // The options are ignore case, then partial key. The index ignores case as well, so it can serve
  // this search.
  EXPECT_TRUE(t.Locate("s", {std::string("APPLE")}, {true, false}));  // through the index
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 1);
  EXPECT_TRUE(t.Locate("s", {std::string("apr")}, {true, true}));
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 3);
  EXPECT_FALSE(t.Locate("s", {std::string("APPLE")}, {false, false}));  // scan, exact case
  // No index covers n, so this search has to scan.
  EXPECT_TRUE(t.Locate("n", {int64_t(2)}, {}));
  EXPECT_EQ(t.FieldByName("s").AsString(), "fig");
  // Returns the values of the named result fields, here just n, which is 0 for pear. The cursor is
  // still on fig from the search before.
  auto r = t.Lookup("s", {std::string("pear")}, "n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(std::get<int64_t>(r[0]), 0);
  EXPECT_EQ(t.FieldByName("s").AsString(), "fig") << "lookup does not move";
}

TEST_F(TableTest, RangesAndMasterDetail) {
  std::string db = Create({{"M", {{"id", ftInteger}}, {{"pk", tiPrimary, {"id"}}}},
                           {"D", {{"mid", ftInteger}, {"n", ftInteger}}, {{"bym", 0, {"mid"}}}}});
  AppendRecords(db, "M", 3, [](TTinyTable& t, int i) { t.FieldByName("id").SetAsInteger(i + 1); });
  const int mids[] = {2, 1, 2, 3, 2};
  AppendRecords(db, "D", 5, [&](TTinyTable& t, int i) {
    t.FieldByName("mid").SetAsInteger(mids[i]);
    t.FieldByName("n").SetAsInteger(i);
  });
  // The master is declared first, so it is destroyed after the detail that refers to it.
  TTinyTable m, d;
  for (TTinyTable* c : {&m, &d}) c->SetDatabaseName(db);
  m.SetTableName("M");
  d.SetTableName("D");
  d.SetIndexName("bym");
  m.Open();
  d.Open();
  // Both ends belong to the range: among 2, 1, 2, 3, 2 there are three 2s and one 3, so four
  // records.
  d.SetRange({int64_t(2)}, {int64_t(3)});
  EXPECT_EQ(d.RecordCount(), 4);
  d.CancelRange();
  EXPECT_EQ(d.RecordCount(), 5);
  // Master field id is matched with mid, the field of the detail's current index "bym".
  d.SetMasterFields("id");
  d.SetMasterSource(&m);
  EXPECT_EQ(d.RecordCount(), 1);  // master on id 1
  // Moving the master to id 2 is enough to refresh the detail, which now shows its three records
  // with mid 2.
  m.Next();
  EXPECT_EQ(d.RecordCount(), 3);
  // The detail already follows m, so making m follow the detail would close a circle.
  EXPECT_THROW(m.SetMasterSource(&d), EDatabaseError);
}

}  // namespace
}  // namespace qv
