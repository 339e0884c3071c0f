// Password-protected databases end to end: every cipher in every mode, the password
// check and prompt, and what an encrypted field looks like on disk.
#include <gtest/gtest.h>

#include <cstring>

#include "base/byte_order.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/modules/encrypt_base.h"
#include "db/modules/hashes.h"
#include "db/table.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

// Creates a database with one empty table T. Its last field, plain, has process mode 1 and serves
// as the unencrypted contrast to the others, and the unique index lets the tests read encrypted
// names in key order.
std::string Create(const std::string& path, const std::string& cipher, int mode, bool compressed,
                   const std::string& password = "秘密 pass") {
  TDatabaseSchema schema;
  schema.Encrypted = true;
  schema.EncryptAlgo = cipher;
  schema.CipherMode = uint8_t(mode);
  schema.Password = password;
  schema.Compressed = compressed;
  schema.VerifyWrites = true;
  schema.Tables = {
      {"T",
       {{"name", ftString, 30}, {"n", ftInteger}, {"data", ftBlob}, {"plain", ftString, 5, 1}},
       {{"byname", tiUnique, {"name"}}}}};
  CreateDatabaseFile(path, schema);
  return path;
}

// The prompt is global to the process. Removing it in the destructor covers early returns from
// failed assertions and exceptions too, so no later test is answered by this one's password.
struct PromptGuard {
  explicit PromptGuard(TPasswordPrompt p) { SetPasswordPrompt(std::move(p)); }
  ~PromptGuard() { SetPasswordPrompt(nullptr); }
};

TEST(EncryptedDb, EveryCipherAndModeRoundTrips) {
  test::TTempDir dir;
  TBytes blob(10000);
  // Neighbouring values often repeat (0, 0, 1, 1, 2), which gives the compressed runs something to
  // shrink.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = uint8_t(i * 7 / 13);
  // The lower-case gost is deliberate input: cipher names are found regardless of case.
  for (const char* cipher : {"Blowfish", "Twofish", "gost"}) {
    for (int mode = 0; mode <= 4; ++mode) {
      for (bool compressed : {false, true}) {
        SCOPED_TRACE(std::string(cipher) + " mode " + std::to_string(mode) +
                     (compressed ? " z" : ""));
        // Three ciphers, five modes and two compression settings make 30 databases, each in a file
        // of its own.
        std::string db =
            Create(dir.File(std::string(cipher) + std::to_string(mode) + (compressed ? "z" : "")),
                   cipher, mode, compressed);
        PromptGuard prompt(
            [](const std::string&) { return std::optional<std::string>("秘密 pass"); });
        // Names run against insertion order: record 0 is 名字2 with n = 7, and record 2 is 名字0 with
        // n = 2007. The first record through the index is therefore the last one added, which
        // fails if keys are compared in encrypted form.
        test::AppendRecords(db, "T", 3, [&](TTinyTable& t, int i) {
          t.FieldByName("name").SetAsString("名字" + std::to_string(2 - i));
          t.FieldByName("n").SetAsInteger(i * 1000 + 7);
          t.FieldByName("plain").SetAsString("abc");
          test::SetBlob(t, "data", blob);
        });
        TTinyTable t;
        t.SetDatabaseName(db);
        t.SetTableName("T");
        t.SetIndexName("byname");
        t.Open();
        ASSERT_EQ(t.RecordCount(), 3);
        EXPECT_EQ(t.FieldByName("name").AsString(), "名字0");
        EXPECT_EQ(t.FieldByName("n").AsInteger(), 2007);
        EXPECT_EQ(test::GetBlob(t, "data"), blob);
        EXPECT_TRUE(t.Locate("name", {std::string("名字1")}, {}));
        EXPECT_EQ(t.FieldByName("n").AsInteger(), 1007);
        // The file holds neither the text nor the blob in the clear; the field with a
        // nonzero process mode is stored as it is.
        TBytes file = test::ReadFileBytes(db);
        std::string raw(file.begin(), file.end());
        // The search uses code page 936 bytes because that is how the text would be stored;
        // looking for the UTF-8 form would succeed even without encryption.
        EXPECT_EQ(raw.find("\xC3\xFB\xD7\xD6"), std::string::npos);  // "名字" in code page 936
        EXPECT_NE(raw.find("abc"), std::string::npos);
      }
    }
  }
}

TEST(EncryptedDb, ShortFieldsFollowTheModesPartialBlockRule) {
  test::TTempDir dir;
  // Four characters and a NUL make a five-byte field, shorter than Blowfish's eight-byte block, so
  // the whole value falls under the partial block rule.
  for (int mode : {1, 4}) {
    std::string db = dir.File("m" + std::to_string(mode));
    TDatabaseSchema schema;
    schema.Encrypted = true;
    schema.EncryptAlgo = "Blowfish";
    schema.CipherMode = uint8_t(mode);
    schema.Password = "pw";
    schema.Tables = {{"T", {{"s", ftString, 4}}, {}}};
    CreateDatabaseFile(db, schema);
    PromptGuard prompt([](const std::string&) { return std::optional<std::string>("pw"); });
    test::AppendRecords(db, "T", 2,
                        [](TTinyTable& t, int) { t.FieldByName("s").SetAsString("wxyz"); });
    TTinyTable t;
    t.SetDatabaseName(db);
    t.SetTableName("T");
    t.Open();
    TBytes file = test::ReadFileBytes(db);
    // The order list gives each record's position in the file. The table has only one field, so
    // its five raw bytes start right there.
    const TOrderList& l = t.TableIO()->OrderList(0);
    TBytes a(file.begin() + l[0].RecPos, file.begin() + l[0].RecPos + 5);
    TBytes b(file.begin() + l[1].RecPos, file.begin() + l[1].RecPos + 5);
    // Each value starts from the same cipher state; nothing chains from one record into the next,
    // which lets records be read in any order.
    EXPECT_EQ(a, b) << "equal values give equal bytes";
    if (mode == 4)
      EXPECT_EQ(a, (TBytes{'w', 'x', 'y', 'z', 0})) << "ECB leaves a 5-byte field as it is";
    else
      EXPECT_NE(a, (TBytes{'w', 'x', 'y', 'z', 0}));
    // Reading has to apply the same rule as writing in both modes, or the text would come back
    // changed.
    EXPECT_EQ(t.FieldByName("s").AsString(), "wxyz");
  }
}

TEST(EncryptedDb, PasswordCheckPromptAndRefusal) {
  test::TTempDir dir;
  std::string db = Create(dir.File("db"), "Blowfish", 1, false);
  {
    // The scope ends with the guard, so the next attempt runs with no prompt installed.
    PromptGuard prompt([](const std::string&) { return std::optional<std::string>("秘密 pass"); });
    test::AppendRecords(db, "T", 1, [](TTinyTable& t, int) { t.FieldByName("n").SetAsInteger(5); });
  }
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  {
    // No prompt installed: no password can be typed.
    try {
      t.Open();
      FAIL();
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "访问被拒绝");
    }
  }
  std::string asked;
  {
    PromptGuard prompt([&](const std::string& file) {
      asked = file;
      // An empty optional means the user cancelled, which is reported as EAbort and not as a wrong
      // password.
      return std::optional<std::string>();
    });
    EXPECT_THROW(t.Open(), EAbort) << "a cancelled prompt aborts silently";
    EXPECT_EQ(asked, db);
  }
  {
    PromptGuard prompt([](const std::string&) { return std::optional<std::string>("wrong"); });
    EXPECT_THROW(t.Open(), EDatabaseError);
    // The refused cursor stays closed and can be opened again, as happens below with the same
    // object.
    EXPECT_FALSE(t.Active());
  }
  // No prompt is installed now, so the password must come from the session's list. The wrong one
  // goes in first to show that it does not end the search.
  Sessions().DefaultSession().AddPassword("nope");
  Sessions().DefaultSession().AddPassword("秘密 pass");
  t.Open();
  EXPECT_EQ(t.FieldByName("n").AsInteger(), 5);
  t.Close();
  // The default session outlives this test, and a password left in it could open databases that
  // later tests expect to be refused.
  Sessions().DefaultSession().RemoveAllPasswords();
}

TEST(EncryptedDb, PasswordsWithoutACodePage936FormNeitherMakeNorOpenADatabase) {
  test::TTempDir dir;
  // Creating with such a password is refused rather than folding it to '?'.
  EXPECT_THROW(Create(dir.File("x"), "Blowfish", 1, false, "p\xC3\xA4ssw\xC3\xB6rd"),
               EDatabaseError);
  // A database whose password really has '?' in it opens with that, never with the
  // texts that a lossy conversion would fold onto it.
  std::string db = Create(dir.File("q"), "Twofish", 2, false, "p?ssw?rd");
  // Replacing each character that code page 936 lacks with '?' would turn the last three passwords
  // into exactly p?ssw?rd, the real one.
  struct Case {
    const char* password;
    bool opens;
  } cases[] = {{"p?ssw?rd", true},
               {"p\xC3\xA4ssw\xC3\xB6rd", false},           // pässwörd
               {"p\xC3\xABssw\xC2\xA5rd", false},           // pëssw¥rd
               {"p\xF0\x9F\x99\x82ssw\xC3\xB6rd", false}};  // an emoji and ö
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    PromptGuard prompt([&](const std::string&) { return std::optional<std::string>(c.password); });
    TTinyTable t;
    t.SetDatabaseName(db);
    t.SetTableName("T");
    if (c.opens) {
      t.Open();
      // Closing the last cursor frees the implicit database, so the next case meets the password
      // check again.
      t.Close();
    } else {
      try {
        t.Open();
        // Does not leave the test, so the remaining passwords are still tried.
        ADD_FAILURE() << "opened";
      } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "访问被拒绝");
      }
    }
  }
}

TEST(EncryptedDb, DigestIsSha0NotSha1) {
  // SHA-0("abc") = 0164B8A9 14CD2A5E 74C4F7FF 082C4D97 F1EDF880 in the engine's base64
  // form (trailing zero digits dropped); SHA-1 would give "qZk+NkcGgWq6PiVxeFDCbJzQ2J0".
  EXPECT_EQ(PasswordDigestText("abc"), "AWN7yZMHBe36cXu/YQkZg/Ez+Q=");
}

TEST(EncryptedDb, ModeAboveFourIsRefusedAtOpen) {
  test::TTempDir dir;
  std::string db = Create(dir.File("db"), "Twofish", 0, false);
  TBytes file = test::ReadFileBytes(db);
  // This byte holds the stored cipher mode. Create wrote 0, and Create is bypassed here by
  // patching the file, so the refusal comes from the open itself.
  file[2317 + 36] = 5;
  test::WriteFileBytes(db, file);
  TTinyTable t;
  t.SetDatabaseName(db);
  t.SetTableName("T");
  try {
    t.Open();
    FAIL();
  } catch (const EDatabaseError& e) {
    // No prompt is installed, yet the error is not the one for a refused password: the mode is
    // checked before a password is asked for.
    EXPECT_STREQ(e.what(), "Cipher mode 5 is not supported");
  }
}

}  // namespace
}  // namespace qv
