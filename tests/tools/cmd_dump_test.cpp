// quorvex-pack dump over databases written by the engine: the JSON document, packages
// found through their trailer, and the failures it reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/package_check.h"
#include "app/settings_record.h"
#include "base/byte_order.h"
#include "db/database.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"

namespace qv {
namespace {

using nlohmann::json;

// Holds one table with a primary index and a blob, and one empty table without an index, so the
// tests can address the tables by position: Images is tables[0], Musics is tables[1].
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDatabaseSchema schema;
    schema.Tables = {
        {"Images",
         {{"filename", ftString, 255}, {"filedatetime", ftDateTime}, {"imagedata", ftBlob}},
         {{"pk", tiPrimary, {"filename"}}}},
        {"Musics", {{"n", ftInteger}}, {}}};
    db = dir.File("show.db");
    CreateDatabaseFile(db, schema);
    test::AppendRecords(db, "Images", 2, [](TTinyTable& t, int i) {
      // Record 0 gets C:\z.jpg and record 1 the path with Chinese characters.
      t.FieldByName("filename").SetAsString(i ? "C:\\照片\\a.jpg" : "C:\\z.jpg");
      // Half a day is exact in binary, so the value survives the trip through JSON text and can be
      // compared with plain equality.
      t.FieldByName("filedatetime").SetAsDateTime(38906.5);
      test::SetBlob(t, "imagedata", {'a', 'b', 'c'});
    });
  }
  test::TTempDir dir;
  std::string db;
};

TEST_F(DumpTest, PrintsTablesRecordsAndOrders) {
  auto r = test::RunPack({"dump", db});
  ASSERT_EQ(r.Status, 0) << r.Err;
  json doc = json::parse(r.Out);
  EXPECT_EQ(doc["version"], "2.0");
  EXPECT_EQ(doc["compressed"], false);
  EXPECT_EQ(doc["cipher"], "");
  const json& images = doc["tables"][0];
  EXPECT_EQ(images["name"], "Images");
  EXPECT_EQ(images["recordTotal"], 2);
  EXPECT_EQ(images["fields"][0],
            (json{{"name", "filename"}, {"type", 1}, {"size", 255}, {"processMode", 0}}));
  EXPECT_EQ(images["indexes"][0]["options"], json::array({"primary"}));
  // Code page 936 lead bytes order after ASCII letters: "C:\z.jpg" comes first.
  EXPECT_EQ(images["records"][1]["values"]["filename"], "C:\\照片\\a.jpg");
  EXPECT_EQ(images["records"][0]["values"]["filedatetime"], 38906.5);
  // A blob is printed as its length and SHA-256, not its content; this is the digest of the three
  // bytes "abc" stored by SetUp.
  EXPECT_EQ(images["records"][0]["values"]["imagedata"],
            (json{{"size", 3},
                  {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}}));
  // An order lists record numbers in key order. It matches the order of appending here because
  // record 0 also has the lower filename key.
  EXPECT_EQ(images["orders"]["pk"], json::array({0, 1}));
}

// Lays out a file as 4096 filler bytes, the database image, then an 8-byte trailer. With --package
// the command must get from the end of the file to the start of the database by itself.
TEST_F(DumpTest, FindsThePackageThroughItsTrailer) {
  TBytes host(4096, 0xCC);
  TBytes image = test::ReadFileBytes(db);
  host.insert(host.end(), image.begin(), image.end());
  uint8_t trailer[8];
  // The trailer carries the package's start, which has to equal the size of the filler before it.
  // The dump reports the same number as "offset".
  MakeTrailer(4096, trailer);
  host.insert(host.end(), trailer, trailer + 8);
  test::WriteFileBytes(dir.File("show"), host);

  auto r = test::RunPack({"dump", dir.File("show"), "--package", "--table", "musics"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  json doc = json::parse(r.Out);
  EXPECT_EQ(doc["offset"], 4096);
  ASSERT_EQ(doc["tables"].size(), 1u);
  EXPECT_EQ(doc["tables"][0]["name"], "Musics");

  // Flipping one bit is certain to change the byte, whatever the trailer holds. The database
  // itself stays intact, so the refusal below comes from the trailer alone.
  host[host.size() - 1] ^= 1;  // damaged trailer
  test::WriteFileBytes(dir.File("show"), host);
  r = test::RunPack({"dump", dir.File("show"), "--package"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "应用程序已损坏！\n");
}

TEST_F(DumpTest, ATableThatCannotOpenIsReportedAndTheRestDumped) {
  TBytes image = test::ReadFileBytes(db);
  // Table 1 ("Musics"): make its only field an unsupported type (24, wide string).
  int32_t header = LoadLE32(image.data() + 2789 + 8 + 4);
  // The type byte of the first field lies 49 + 33 = 82 bytes past the start of the table's header.
  // The patch depends on this on-disk layout, so a change to the format must be followed here.
  image[size_t(header) + 49 + 33] = 24;
  test::WriteFileBytes(db, image);
  auto r = test::RunPack({"dump", db});
  EXPECT_EQ(r.Status, 1);
  // The document still has to be complete JSON although the status is 1: the broken table is
  // reduced to its name and an error, and Images keeps its two records.
  json doc = json::parse(r.Out);
  EXPECT_EQ(doc["tables"][1], (json{{"name", "Musics"}, {"error", "General error"}}));
  EXPECT_EQ(doc["tables"][0]["recordTotal"], 2);

  // With no database to open there is no document, just the message and status 1.
  r = test::RunPack({"dump", dir.File("nothing")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "不能打开文件 " + dir.File("nothing") + "\n");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(DumpEncrypted, ReadsWithThePasswordAndRefusesWithout) {
  test::TTempDir dir;
  TDatabaseSchema schema;
  schema.Encrypted = true;
  schema.EncryptAlgo = "Gost";
  schema.CipherMode = 2;
  schema.Password = "letmein";
  schema.Tables = {{"Musics", {{"filename", ftString, 50}}, {}}};
  std::string db = dir.File("enc.db");
  CreateDatabaseFile(db, schema);
  // The record is written through the engine, which needs the password to open the encrypted file,
  // so it has to be registered before AppendRecords runs.
  Sessions().DefaultSession().AddPassword("letmein");
  test::AppendRecords(db, "Musics", 1,
                      [](TTinyTable& t, int) { t.FieldByName("filename").SetAsString("歌.mp3"); });
  // The default session outlives this test; clearing it keeps the password from reaching later
  // users of the session.
  Sessions().DefaultSession().RemoveAllPasswords();

  auto r = test::RunPack({"dump", db, "--password", "letmein"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  nlohmann::json doc = nlohmann::json::parse(r.Out);
  EXPECT_EQ(doc["cipher"], "Gost");
  EXPECT_EQ(doc["mode"], 2);
  EXPECT_EQ(doc["tables"][0]["records"][0]["values"]["filename"], "歌.mp3");
  // The dump names the cipher and mode but must not echo the password it was given.
  EXPECT_EQ(r.Out.find("letmein"), std::string::npos);

  // A wrong password and a missing one are answered alike, so the message doesn't tell them apart.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump", db, "--password", "nope"},
        std::vector<std::string>{"dump", db}}) {
    r = test::RunPack(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "访问被拒绝\n");
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(DumpSettings, DecodesTheFirstRecordTheWayThePlayerReadsIt) {
  test::TTempDir dir;
  TDatabaseSchema schema;
  // A primary index puts the second record first, as the player's cursor sees it.
  schema.Tables = {
      {"Settings", {{"k", ftInteger}, {"settingdata", ftBlob}}, {{"pk", tiPrimary, {"k"}}}}};
  std::string db = dir.File("s.db");
  CreateDatabaseFile(db, schema);
  TSSExeSettings good;
  good.SS_DelayTime = 7;
  TBytes stream = WriteSettingsRecord(good);
  test::AppendRecords(db, "Settings", 2, [&](TTinyTable& t, int i) {
    // The damaged record is appended first but gets key 2, and the good one gets key 1. A reader
    // that took records in physical order would meet the damaged one and report settingsError
    // instead of a delay of 7.
    t.FieldByName("k").SetAsInteger(i ? 1 : 2);
    test::SetBlob(t, "settingdata", i ? stream : TBytes{'T', 'P', 'F', '0', 9});
  });
  auto r = test::RunPack({"dump", db});
  ASSERT_EQ(r.Status, 0) << r.Err;
  nlohmann::json doc = nlohmann::json::parse(r.Out);
  EXPECT_EQ(doc["settings"]["SS_DelayTime"], 7);
  EXPECT_FALSE(doc.contains("settingsError"));

  // Only the damaged record left: reported, not fatal.
  {
    // The inner scope destroys the table object before the next dump opens the same file.
    TTinyTable t;
    t.SetDatabaseName(db);
    t.SetTableName("Settings");
    t.Open();
    t.Delete();  // the first in key order: the good one
  }
  r = test::RunPack({"dump", db});
  ASSERT_EQ(r.Status, 0) << r.Err;
  doc = nlohmann::json::parse(r.Out);
  EXPECT_FALSE(doc.contains("settings"));
  // Just the presence of a text is checked, so the wording of the decoder's error can change
  // freely.
  EXPECT_TRUE(doc["settingsError"].is_string());
}

}  // namespace
}  // namespace qv
