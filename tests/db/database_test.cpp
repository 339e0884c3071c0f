// Databases and sessions: implicit databases, name rules, session properties.
#include <gtest/gtest.h>

#include "db/database.h"
#include "db/db_error.h"
#include "db/table.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

// Gives the text of the EDatabaseError that f throws, or an empty string if it throws nothing, so
// comparing with a message also proves that the call failed. Other exception types pass through
// and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "";
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDatabaseSchema schema;
    schema.Tables = {{"Images", {{"n", ftInteger}}, {}}, {"Musics", {{"n", ftInteger}}, {}}};
    TBytes img = BuildDatabaseImage(schema);
    // The database appended to a host file, as in a show.
    TBytes host(1000, 0x90);
    // The database begins at byte 1000 of the host file, so the first cursor to open it by path
    // has to set that offset beforehand.
    host.insert(host.end(), img.begin(), img.end());
    path = dir.File("Show.bin");
    test::WriteFileBytes(path, host);
  }
  TTinySession& Default() { return Sessions().DefaultSession(); }
  test::TTempDir dir;
  std::string path;
};

TEST_F(SessionTest, ImplicitDatabaseLivesWhileCursorsAreOpen) {
  EXPECT_EQ(Default().SessionName(), "Default");
  TTinyTable a, b;
  a.SetDatabaseName(path);
  a.SetKestrinStartOffSet(1000);
  a.SetTableName("images");
  b.SetDatabaseName(path);
  b.SetKestrinStartOffSet(5);  // ignored: the implicit database exists already
  b.SetTableName("MUSICS");
  // The order matters: a opens first, so the implicit database takes its offset of 1000. Opening b
  // first would look for the header at byte 5. The table names also show that lookup ignores case.
  a.Open();
  TTinyDatabase* db = Default().FindDatabase(path);
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->Implicit());
  EXPECT_TRUE(db->ReadOnly() == false);
  b.Open();
  EXPECT_EQ(b.Database(), db);
  // Each open cursor counts once, so closing a drops the count to 1 and the connection stays up
  // for b.
  EXPECT_EQ(db->OpenCount(), 2);
  a.Close();
  EXPECT_TRUE(db->Connected());
  b.Close();
  EXPECT_EQ(Default().FindDatabase(path), nullptr) << "freed with its last cursor";
  // Reopening reads the header again.
  a.Open();
  // The cursor kept its own path, offset and table name after the database was freed, which is
  // enough to create a new implicit one.
  EXPECT_TRUE(a.Active());
}

TEST_F(SessionTest, TwoCursorsShareOneTableStructure) {
  TTinyTable a, b;
  for (TTinyTable* c : {&a, &b}) {
    c->SetDatabaseName(path);
    c->SetKestrinStartOffSet(1000);
    c->SetTableName("Images");
    c->Open();
  }
  // Both cursors point at one structure, and its use count follows them: 2 with both open, 1 after
  // a closes, while b can still read its record count.
  EXPECT_EQ(a.TableIO(), b.TableIO());
  EXPECT_EQ(a.TableIO()->UseCount(), 2);
  a.Close();
  EXPECT_EQ(b.RecordCount(), 0);
  EXPECT_EQ(b.TableIO()->UseCount(), 1);
}

TEST_F(SessionTest, CursorPropertyRules) {
  TTinyTable t;
  t.SetDatabaseName(path);
  t.SetKestrinStartOffSet(1000);
  t.SetTableName("Images");
  t.SetIndexName("x");
  // Even setting the same path again clears both names, so the database name has to be set before
  // the table and index.
  t.SetDatabaseName(path);
  EXPECT_EQ(t.TableName(), "") << "setting the database clears table and index";
  EXPECT_EQ(t.IndexName(), "");
  // A wrong table name is accepted here and only fails at Open, which also leaves no implicit
  // database behind.
  t.SetTableName("Nope");
  EXPECT_EQ(ErrorOf([&] { t.Open(); }), "Table 'Nope' not found");
  EXPECT_EQ(Default().FindDatabase(path), nullptr);
  t.SetTableName("Images");
  t.Open();
  EXPECT_EQ(ErrorOf([&] { t.SetDatabaseName("other"); }), "不能执行该操作在一个开启的数据库上");
  // Unlike the database name, this may change while the cursor is open, and it takes effect at
  // once.
  t.SetReadOnly(true);
  EXPECT_FALSE(t.CanModify());
}

TEST_F(SessionTest, ExplicitDatabaseRules) {
  TTinyDatabase db;
  EXPECT_EQ(ErrorOf([&] { db.Open(); }), "缺少数据库名称");
  db.SetDatabaseName("shows");
  db.SetFileName(dir.File("none.db"));
  // The failed open leaves the object closed, so properties that need an open database throw as
  // well.
  EXPECT_EQ(ErrorOf([&] { db.Open(); }), "不能打开文件 " + dir.File("none.db"));
  EXPECT_FALSE(db.Connected());
  EXPECT_EQ(ErrorOf([&] { db.Encrypted(); }), "不能执行该操作在一个关闭的数据库上");
  TTinyDatabase other;
  // Names must be unique regardless of case, and the clash is reported when the name is set, not
  // at open.
  EXPECT_EQ(ErrorOf([&] { other.SetDatabaseName("SHOWS"); }), "重复数据库名称 'SHOWS'");

  // Plain database file for the explicit one.
  TDatabaseSchema schema;
  schema.Tables = {{"T", {{"n", ftInteger}}, {}}};
  CreateDatabaseFile(dir.File("plain.db"), schema);
  db.SetFileName(dir.File("plain.db"));
  db.SetKeepConnection(true);
  db.Open();
  EXPECT_EQ(ErrorOf([&] { db.SetReadOnly(true); }), "不能执行该操作在一个开启的数据库上");
  // Bound to the object itself, the cursor needs neither a database name nor an offset.
  TTinyTable t(db);
  t.SetTableName("T");
  t.Open();
  EXPECT_EQ(t.Database(), &db);
  t.Close();
  EXPECT_TRUE(db.Connected()) << "kept connected";
  // No cursor is open by now, so dropping the setting disconnects immediately.
  db.SetKeepConnection(false);
  EXPECT_FALSE(db.Connected());
}

TEST_F(SessionTest, SessionRules) {
  TTinySession s;
  EXPECT_EQ(ErrorOf([&] { s.SetActive(true); }), "缺少对话名称");
  EXPECT_EQ(ErrorOf([&] { s.SetSessionName("default"); }), "重复会话名称 'default'");
  s.SetLockRetryCount(-5);
  EXPECT_EQ(s.LockRetryCount(), 0);
  s.SetLockWaitTime(-1);
  EXPECT_EQ(s.LockWaitTime(), 0);
  // The component name comes first because the automatic session name is built from it plus a
  // number. The number runs on across sessions: the second gets Session2_2, not Session2_1.
  s.SetComponentName("Session1");
  s.SetAutoSessionName(true);
  EXPECT_EQ(s.SessionName(), "Session1_1");
  EXPECT_EQ(ErrorOf([&] { s.SetSessionName("x"); }),
            "不能修改 SessionName，如果 AutoSessionName 已启用");
  TTinySession s2;
  s2.SetComponentName("Session2");
  s2.SetAutoSessionName(true);
  EXPECT_EQ(s2.SessionName(), "Session2_2");
  s.SetActive(true);
  EXPECT_TRUE(Default().Active());
  // Automatic naming is switched off so that its refusal no longer hides the next one, which is
  // about s being active.
  s.SetAutoSessionName(false);
  EXPECT_EQ(ErrorOf([&] { s.SetSessionName("x"); }), "不能执行该操作在一个活动的会话上");
  EXPECT_EQ(ErrorOf([&] { Sessions().SessionByName("ghost"); }), "无效的会话名称 ghost");

  // Declared after s2, so the cursor is destroyed while its session still exists. Its database
  // belongs to s2, and the default session does not know the path.
  TTinyTable t;
  t.SetSessionName("Session2_2");
  t.SetDatabaseName(path);
  t.SetKestrinStartOffSet(1000);
  t.SetTableName("Images");
  t.Open();
  EXPECT_EQ(t.Database()->Session(), &s2);
  EXPECT_EQ(Default().FindDatabase(path), nullptr);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A timer the test drives by hand, standing in for the user interface's QTimer.
struct FakeTimer : TEngineTimer {
  // The engine creates the timer through the factory, so the test has no object to hold; static
  // members let it see the interval and fire the tick. Stop empties tick, which makes a stopped
  // timer visible.
  static inline int interval = 0;
  static inline std::function<void()> tick;
  void Start(int ms, std::function<void()> t) override {
    interval = ms;
    tick = std::move(t);
  }
  void Stop() override { tick = nullptr; }
};

TEST(AutoFlush, FlushesWrittenFilesOnEachTick) {
  // Installed before the database opens, because the timer is expected to be running right after
  // Open.
  SetEngineTimerFactory([] { return std::make_unique<FakeTimer>(); });
  test::TTempDir dir;
  TDatabaseSchema schema;
  schema.Tables = {{"T", {{"n", ftInteger}}, {}}};
  CreateDatabaseFile(dir.File("db"), schema);
  TTinyDatabase db;
  db.SetDatabaseName("flushme");
  db.SetFileName(dir.File("db"));
  db.SetAutoFlushInterval(250);
  db.SetAutoFlush(true);
  db.Open();
  // An assertion rather than an expectation, since calling an empty std::function below would
  // throw.
  ASSERT_TRUE(FakeTimer::tick);
  EXPECT_EQ(FakeTimer::interval, 250);
  TTinyTable t(db);
  t.SetTableName("T");
  t.Open();
  t.Append();
  t.FieldByName("n").SetAsInteger(1);
  t.Post();
  // Post alone does not flush the file; the tick does.
  EXPECT_FALSE(db.FileIO()->IsFlushed());
  FakeTimer::tick();
  EXPECT_TRUE(db.FileIO()->IsFlushed());
  db.SetAutoFlush(false);
  EXPECT_FALSE(FakeTimer::tick);
  SetEngineTimerFactory(nullptr);
}

}  // namespace
}  // namespace qv
