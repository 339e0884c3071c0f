// The show-making service: the kinds failures carry (from the error's type, never its
// words), the head policy, the stored-name rule and the item reader as the builder
// meets them.
#include "tools/show_maker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "base/atomic_file.h"
#include "db/database.h"
#include "db/db_error.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"
#include "tools/show_runtime.h"

namespace qv::pack {
namespace {

namespace fs = std::filesystem;
using project::EMakeError;
using project::MakeProblem;
using project::TProblemKind;

// QV_TEST_DATA has to be defined by the build as a string; the sample picture copied below is
// looked up in pictures/ under it.
const std::string kData = QV_TEST_DATA;

// Each case throws a real exception and hands the caught object to ProblemOf as a plain
// std::exception, so the mapping must find the dynamic type by itself.
TEST(ShowMaker, FailuresMapToKindsByTheirType) {
  struct Case {
    const char* what;
    // A callable, because the cases throw unrelated types that no single table column could hold
    // by value. It must throw: if it returned, none of the checks in the handler would run.
    std::function<void()> raise;
    TProblemKind kind;
    // The expected Source. ENOSPC and EDQUOT keep the path "out" from the write error, while
    // EACCES, thrown with the same path, becomes Io with an empty Source.
    std::string source;
  } cases[] = {
      {"a kind of its own", [] { throw EMakeError(MakeProblem(TProblemKind::SourceChanged, "s")); },
       TProblemKind::SourceChanged, "s"},
      {"cancelled", [] { throw EBuildCancelled(); }, TProblemKind::Cancelled, ""},
      {"the engine's refused password", [] { throw EAccessDenied(); }, TProblemKind::AccessDenied,
       ""},
      // The same words without the type are not taken for a refused password.
      {"the words alone", [] { throw EDatabaseError(msg::kAccessDenied); }, TProblemKind::Io, ""},
      {"a password prompt given up", [] { throw EAbort(); }, TProblemKind::Cancelled, ""},
      {"a damaged file", [] { throw EDatabaseError("应用程序已损坏！"); }, TProblemKind::Io, ""},
      {"a full disk",
       [] { throw EFileWriteError(EFileWriteError::TStep::Write, ENOSPC, "out", "full"); },
       TProblemKind::NoSpace, "out"},
      {"a quota",
       [] { throw EFileWriteError(EFileWriteError::TStep::Flush, EDQUOT, "out", "full"); },
       TProblemKind::NoSpace, "out"},
      {"another write failure",
       [] { throw EFileWriteError(EFileWriteError::TStep::Create, EACCES, "out", "denied"); },
       TProblemKind::Io, ""},
      {"anything else", [] { throw std::runtime_error("odd"); }, TProblemKind::Io, ""},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& e) {
      const project::TProblem p = ProblemOf(e);
      // Compared as int so that a mismatch prints two readable numbers.
      EXPECT_EQ(int(p.Kind), int(c.kind)) << c.what;
      EXPECT_EQ(p.Source, c.source) << c.what;
      // Io keeps the words of what failed.
      if (p.Kind == TProblemKind::Io) {
        // The whole text must match with nothing added: runtime_error("odd") has to give exactly
        // "odd".
        EXPECT_EQ(p.Text(), e.what()) << c.what;
      }
    }
  }
}

// A request that starts with true is answered from the player path in its second value; one that
// starts with false is answered from the runtime path in its third.
TEST(ShowMaker, OneHeadPolicy) {
  test::TTempDir dir;
  const std::string player = dir.File("player"), notRuntime = dir.File("not-runtime");
  // Both streams are temporaries, closed at the end of their statement, so the contents are on
  // disk before ChooseHead looks at the files.
  std::ofstream(player) << "player";
  std::ofstream(notRuntime) << "not a launcher";
  struct Case {
    THeadRequest request;
    // Empty means that ChooseHead must return a head instead of throwing.
    std::optional<TProblemKind> fails;
    bool detail = false;  // the problem says why the file is no runtime
  } cases[] = {
      {{true, player, std::nullopt}, std::nullopt},
      {{true, dir.File("none"), std::nullopt}, TProblemKind::NoPlayer},
      {{false, std::nullopt, dir.File("none")}, TProblemKind::NoRuntime},
      {{false, std::nullopt, notRuntime}, TProblemKind::NoRuntime, true},
  };
  for (const Case& c : cases) {
    try {
      const THead head = ChooseHead(c.request);
      // Reached only when nothing was thrown. A new case that succeeds needs Player set and a thin
      // head, because the next two checks assume both.
      EXPECT_FALSE(c.fails) << head.Path;
      EXPECT_EQ(head.Path, *c.request.Player);
      EXPECT_TRUE(head.Thin);
    } catch (const EMakeError& e) {
      // Fatal, because the next line dereferences c.fails and an empty optional must not be read.
      ASSERT_TRUE(c.fails) << e.what();
      EXPECT_EQ(int(e.Problem.Kind), int(*c.fails));
      // The two NoRuntime cases differ here: the path that does not exist leaves Detail empty, the
      // existing file that is no launcher fills it.
      EXPECT_EQ(e.Problem.Detail.empty(), !c.detail) << e.what();
    }
  }
  // The command line's sentence.
  EXPECT_EQ(MakeProblem(TProblemKind::NoRuntime, "/r").Text(),
            "portable runtime not found: /r (give it with --runtime, or make a thin show with "
            "--thin)");
}

// The first half builds from files on disk, the second from a record of an encrypted show; both
// use the same request r, changed in between.
TEST(ShowMaker, ALongNameIsLeftOutNotShortenedAndSourceShowsFailWithTheirKind) {
  test::TTempDir dir;
  const std::string player = dir.File("player");
  // Filler bytes are enough for a head here, since its path goes straight into r.Head without
  // passing through ChooseHead.
  std::ofstream(player, std::ios::binary) << std::string(3000, '\x7f');
  const std::string pic = dir.File("a.jpg");
  fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", pic);
  TMakeRequest r;
  r.Out = dir.File("show");
  r.Head = player;
  project::TItem ok, deep;
  ok.Path = deep.Path = pic;
  ok.StoredName = "a.jpg";
  // 300 bytes of 'd' plus the 6 of "/b.jpg" make 306, over the limit of 255, although "b.jpg"
  // alone has only 5. The limit thus counts the whole stored name, folders included.
  deep.StoredName = std::string(300, 'd') + "/b.jpg";  // its last part would fit
  r.Project.Pictures = {ok, deep};
  // A name that is too long does not throw: the build goes on with the other picture and reports
  // this one in Skipped.
  TBuildReport report = MakeShowFile(r);
  EXPECT_EQ(report.Images, 1);
  ASSERT_EQ(report.Skipped.size(), 1u);
  EXPECT_EQ(int(report.Skipped[0].Kind), int(TProblemKind::BadName));
  EXPECT_EQ(report.Skipped[0].Text(), pic + ": the name \"" + deep.StoredName +
                                          "\" is longer than the 255 bytes a show can store.");

  // An item of an encrypted show whose password is not given; one whose SHA-256 changed.
  const std::string locked = dir.File("locked");
  ASSERT_EQ(test::RunPack(
                {"build", "--out", locked, "--thin", "--player", player, "--password", "pw", pic})
                .Status,
            0);
  project::TItem taken;
  // This item names a show and a record number where the earlier ones gave a Path. The locked show
  // was built from one picture, so record 0 is that picture.
  taken.Show = locked;
  taken.Record = 0;
  taken.StoredName = "a.jpg";
  r.Project.Pictures = {taken};
  struct Case {
    // Keyed by the path of the source show, so the key must equal the item's Show.
    std::map<std::string, std::string> passwords;
    std::string sha256;
    std::optional<TProblemKind> fails;
  } cases[] = {
      {{}, "", TProblemKind::AccessDenied},
      {{{locked, "wrong"}}, "", TProblemKind::AccessDenied},
      {{{locked, "pw"}}, std::string(64, '0'), TProblemKind::SourceChanged},
      {{{locked, "pw"}}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    // r.Out still names the show built in the first half, so the case that succeeds writes to a
    // path already in use.
    r.ShowPasswords = c.passwords;
    r.Project.Pictures[0].Sha256 = c.sha256;
    try {
      // Unlike the long name above, a source show that cannot be read ends the whole build with an
      // exception.
      EXPECT_EQ(MakeShowFile(r).Images, 1);
      EXPECT_FALSE(c.fails);
    } catch (const EMakeError& e) {
      ASSERT_TRUE(c.fails) << e.what();
      EXPECT_EQ(int(e.Problem.Kind), int(*c.fails)) << e.what();
      // Source is the path of the show the item comes from, not the stored name of the picture.
      EXPECT_EQ(e.Problem.Source, locked);
    }
  }
}

}  // namespace
}  // namespace qv::pack
