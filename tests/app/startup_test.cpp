// Start-up: the fields read from the executable, the settings read from its package,
// and the private temporary folder.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/kestrin_utils.h"
#include "db/database.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

using test::Bytes;

// Sets TMPDIR for one test and restores it afterwards.
class TTmpDirEnv {
 public:
  explicit TTmpDirEnv(const std::string& value) {
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv has changed the variable.
    if (const char* old = ::getenv("TMPDIR")) FOld = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~TTmpDirEnv() {
    if (FOld)
      ::setenv("TMPDIR", FOld->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  // Empty when TMPDIR was not set at all. The destructor then unsets it, since a variable set to
  // "" is not the same as an absent one.
  std::optional<std::string> FOld;
};

// TMPDIR is changed in inner scopes, so each setting ends before the next part of the test begins.
TEST(StartupTest, ReadsTheStartOffsetAndPicksTheTemporaryParent) {
  test::TTempDir dir;
  const std::string show = dir.File("show.exe");
  const int32_t offset = test::WriteShow(show, {});
  {
    TTmpDirEnv env(dir.Path());
    TStartupState s = ReadStartupState(show);
    EXPECT_EQ(s.DatabaseFile, show);
    EXPECT_EQ(s.StartOffset, offset);
    EXPECT_EQ(s.TempParent, AddBackslash(dir.Path()));
    EXPECT_EQ(s.OSClass, GetOSClass());
    EXPECT_TRUE(s.MusicTempFile.empty());
    EXPECT_EQ(s.CurFileSize, 0);
  }
  {
    // A system temporary folder that does not exist: the executable's folder instead.
    TTmpDirEnv env(dir.File("gone"));
    // The show lies in dir itself, so the fallback gives the same folder as the case above,
    // although TMPDIR now names another one.
    EXPECT_EQ(ReadStartupState(show).TempParent, AddBackslash(dir.Path()));
  }
  // No package: no offset and no temporary folder.
  test::WriteFileBytes(dir.File("plain.exe"), Bytes("just a program, nothing appended"));
  TStartupState plain = ReadStartupState(dir.File("plain.exe"));
  EXPECT_EQ(plain.StartOffset, 0);
  EXPECT_TRUE(plain.TempParent.empty());
  EXPECT_EQ(ReadStartupState(dir.File("missing.exe")).StartOffset, 0);
}

TEST(StartupTest, LoadSettingsHandsBackTheRecordAndThumbnail) {
  test::TTempDir dir;
  TSSExeSettings record;
  record.SS_StartupPage = true;
  record.SS_Caption = "我的相册";
  record.SS_DelayTime = 5;
  test::TShowSpec schema;
  schema.SettingData = WriteSettingsRecord(record);
  // The space after \xD8 ends the hex escape. A hex digit directly after it would be read as part
  // of the same character.
  schema.Thumbnail = Bytes("\xFF\xD8 jpeg");
  const std::string show = dir.File("show.exe");
  const int32_t offset = test::WriteShow(show, schema);

  std::optional<TLoadedSettings> loaded = LoadSettings(show, offset);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Settings, record);
  EXPECT_EQ(loaded->Thumbnail, schema.Thumbnail);
}

TEST(StartupTest, LoadSettingsFailsWithoutADecodableRecord) {
  test::TTempDir dir;
  struct {
    const char* what;
    // nullopt leaves "Settings" without a row, while TBytes{} writes a row whose blob is empty. In
    // the truncated stream the length byte 0x0E is 14, exactly the letters of "TSSExeSettings", so
    // the data ends right after the name.
    std::optional<TBytes> settingData;
  } cases[] = {
      {"no record", std::nullopt},
      {"empty settingdata", TBytes{}},
      {"not a component stream", Bytes("TPF1 nothing")},
      {"truncated stream", Bytes("TPF0\x0ETSSExeSettings")},
  };
  // Numbers the files show1.exe, show2.exe and so on, so no case can read what another one wrote.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TShowSpec schema;
    schema.SettingData = c.settingData;
    const std::string show = dir.File("show" + std::to_string(++n) + ".exe");
    const int32_t offset = test::WriteShow(show, schema);
    EXPECT_FALSE(LoadSettings(show, offset));
  }
  // The counterpart to the failures: the same call succeeds with the default record, so the two
  // checks after it fail only because of the offset or the path.
  const std::string good = dir.File("good.exe");
  const int32_t offset = test::WriteShow(good, {});
  EXPECT_TRUE(LoadSettings(good, offset));
  EXPECT_FALSE(LoadSettings(good, offset + 1));  // not where the database starts
  EXPECT_FALSE(LoadSettings(dir.File("missing.exe"), offset));
}

// An encrypted show: what the prompt answers decides whether the settings come back,
// and a refused or cancelled password is told apart from a damaged package.
TEST(StartupTest, LoadSettingsOfAnEncryptedShowTellsDeniedFromDamaged) {
  test::TTempDir dir;
  test::TShowSpec schema;
  schema.SettingData = WriteSettingsRecord(TSSExeSettings{});
  schema.Password = "open-sesame";
  const std::string show = dir.File("locked.exe");
  const int32_t offset = test::WriteShow(show, schema);

  struct {
    const char* what;
    std::optional<std::string> typed;
    TSettingsFailure want;
  } cases[] = {
      {"wrong password", std::string("sesame"), TSettingsFailure::AccessDenied},
      {"prompt cancelled", std::nullopt, TSettingsFailure::Cancelled},
      {"right password", std::string("open-sesame"), TSettingsFailure::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // WriteShow has dropped its password from the session, so the prompt is the only source.
    // Exactly one call is expected in each case, which also means that a wrong password is not
    // asked for again.
    int asked = 0;
    SetPasswordPrompt([&](const std::string&) {
      ++asked;
      return c.typed;
    });
    // Starts at a value that no case expects, so a call that leaves it untouched fails the check.
    TSettingsFailure why = TSettingsFailure::Unreadable;
    const bool loaded = LoadSettings(show, offset, &why).has_value();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(why, c.want);
    EXPECT_EQ(loaded, c.want == TSettingsFailure::None);
  }
  // The prompt refers to asked and c, which are gone after the loop, so it has to be cleared
  // before anything can call it again.
  SetPasswordPrompt(nullptr);
  Sessions().DefaultSession().RemoveAllPasswords();

  // Starts at None for the same reason: Unreadable must have been written by the call. With the
  // offset one byte off, the failure is the package's and not the password's.
  TSettingsFailure why = TSettingsFailure::None;
  EXPECT_FALSE(LoadSettings(show, offset + 1, &why));
  EXPECT_EQ(why, TSettingsFailure::Unreadable);
}

TEST(PrivateTempFolderTest, IsMadeOnFirstUseAndRemovedWithItsFiles) {
  test::TTempDir dir;
  // Declared outside the block, so the path is still known after the folder object has been
  // destroyed.
  std::string path;
  {
    TPrivateTempFolder folder;
    EXPECT_EQ(folder.Path(), "");  // no parent yet
    folder.SetParent(AddBackslash(dir.Path()));
    // Neither the early Path() call nor SetParent makes the folder; the next Path() call does.
    EXPECT_FALSE(folder.Created());
    path = folder.Path();
    // rfind with position 0 can match only at the start, so this tests for the prefix. What
    // follows the prefix is left open.
    ASSERT_EQ(path.rfind(AddBackslash(dir.Path()) + "quorvex-", 0), 0u) << path;
    EXPECT_EQ(path.back(), '/');
    EXPECT_EQ(folder.Path(), path);  // made once
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may enter, read or write.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A file inside makes the folder non-empty, so a plain rmdir would not remove it.
    test::WriteFileBytes(path + "QXSLMusic.mp3", Bytes("x"));
    // A link inside points outside: removing the folder must not follow it.
    test::WriteFileBytes(dir.File("outside"), Bytes("keep"));
    ASSERT_EQ(::symlink(dir.Path().c_str(), (path + "up").c_str()), 0);
  }
  // access returns nonzero once the path no longer exists.
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  EXPECT_EQ(test::ReadFileBytes(dir.File("outside")), Bytes("keep"));

  // With a parent that does not exist, the failure shows as an empty path and not as an exception.
  TPrivateTempFolder unusable;
  unusable.SetParent(dir.File("no/such/folder/"));
  EXPECT_EQ(unusable.Path(), "");
  EXPECT_FALSE(unusable.Created());
}

}  // namespace
}  // namespace qv
