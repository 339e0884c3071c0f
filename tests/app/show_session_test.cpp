// Opening a show: how it went, told apart for every way it can fail, and a catalogue
// ready for the windows when it worked.
#include "app/show_session.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/kestrin_utils.h"
#include "db/database.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

using test::Bytes;

// Writes four files, then opens them in seven cases, each with a new session and its own answer to
// the password prompt. Only the Ok cases go on to the catalogue.
TEST(ShowSession, TellsEveryOutcomeApartAndReadiesTheCatalogue) {
  test::TTempDir dir;
  TSSExeSettings settings;
  settings.SS_DelayTime = 7;
  test::TShowSpec plain;
  plain.SettingData = WriteSettingsRecord(settings);
  plain.Thumbnail = Bytes("start page");
  plain.Images = {{"a.jpg", 0, Bytes("img0")}, {"b.jpg", 0, Bytes("img1")}};
  test::WriteShow(dir.File("plain.exe"), plain);
  // The variants are copies of the plain show that differ in one point, so a different outcome can
  // only come from that point.
  test::TShowSpec noRecord = plain;
  noRecord.SettingData.reset();
  test::WriteShow(dir.File("norecord.exe"), noRecord);
  test::TShowSpec locked = plain;
  locked.Password = "open-sesame";
  test::WriteShow(dir.File("locked.exe"), locked);
  // Long enough to hold a trailer, but all its bytes are 'x', so it must come out like the missing
  // file.
  test::WriteFileBytes(dir.File("bare.exe"), Bytes(std::string(4000, 'x')));

  struct {
    const char* file;
    // What the prompt answers; nullopt stands for a cancelled prompt.
    std::optional<std::string> typed;
    TStartupResult want;
  } cases[] = {
      {"plain.exe", std::nullopt, TStartupResult::Ok},
      {"missing.exe", std::nullopt, TStartupResult::PackageDamaged},
      {"bare.exe", std::nullopt, TStartupResult::PackageDamaged},
      {"norecord.exe", std::nullopt, TStartupResult::SettingsUnreadable},
      {"locked.exe", std::string("sesame"), TStartupResult::AccessDenied},
      {"locked.exe", std::nullopt, TStartupResult::Cancelled},
      {"locked.exe", std::string("open-sesame"), TStartupResult::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A password left in the default session by an earlier case could open the locked show without
    // the prompt's answer counting.
    Sessions().DefaultSession().RemoveAllPasswords();
    SetPasswordPrompt([&](const std::string&) { return c.typed; });
    TShowSession session;
    // The callback is the audio check. It answers false, which is why HasMusic is expected to be
    // false below.
    session.Open(dir.File(c.file), [] { return false; });
    EXPECT_EQ(session.Result(), c.want);
    EXPECT_EQ(session.Settings() != nullptr, c.want == TStartupResult::Ok);
    // Settings is null for the other outcomes, so the dereferences below must not be reached.
    if (c.want != TStartupResult::Ok) continue;
    EXPECT_EQ(session.Settings()->SS_DelayTime, 7);
    EXPECT_EQ(session.Thumbnail(), Bytes("start page"));
    // The catalogue reads the show's own package with the show's settings.
    TMediaCatalogue& cat = session.Catalogue();
    EXPECT_EQ(cat.Settings(), session.Settings());
    EXPECT_EQ(cat.Package().DatabaseFile, dir.File(c.file));
    EXPECT_EQ(cat.Package().StartOffset, session.Startup().StartOffset);
    cat.OpenImages(false);
    EXPECT_EQ(cat.ImageCount(), 2);
    cat.OpenMusic();
    EXPECT_FALSE(cat.HasMusic());  // the audio check said no
  }
  // The prompt holds a reference to the loop's case, so it must not outlive the loop.
  SetPasswordPrompt(nullptr);
  Sessions().DefaultSession().RemoveAllPasswords();
}

}  // namespace
}  // namespace qv
