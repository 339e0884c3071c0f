/*
 * Checks that a file is replaced either completely or not at all. Each test works in a new
 * temporary folder and compares both the contents of the files and the list of names in it, so a
 * leftover temporary file shows up as an extra name. Failures are provoked for real at the create,
 * write and rename steps, and the error must report the step, the errno where one is fixed, and
 * the target.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the template must be a writable string, and it holds
    // the real path afterwards.
    std::string tmpl = (fs::temp_directory_path() / "qv-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  // A file that cannot be opened also reads as "", so this alone does not prove that a file
  // exists.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // Directory iteration has no defined order; sorting makes two lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

TEST_F(AtomicFileTest, ReplacesTheTargetWholeWithTheModeAsked) {
  const std::string target = (dir / "show").string();
  // Longer than the new content, so overwriting in place without truncating would leave a visible
  // tail.
  std::ofstream(target) << "old content, longer than the new";
  AtomicReplace(target, TBytes{'n', 'e', 'w'}, 0640);
  EXPECT_EQ(Read(target), "new");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask can be read only by setting it, so the second call puts it back. With a mask of 077,
  // the expected mode is 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0640 & ~mask);
  EXPECT_EQ(Names(), std::vector<std::string>{"show"});
  // A name too long to carry into the temporary name is replaced all the same.
  const std::string longName = (dir / std::string(250, 'n')).string();
  AtomicReplace(longName, TBytes{'x'});
  EXPECT_EQ(Read(longName), "x");
}

// Every failure leaves the old target as it was (or no target) and no temporary file.
TEST_F(AtomicFileTest, AFailureLeavesTheTargetAsItWasAndNothingElse) {
  struct Case {
    const char* what;
    std::string target;  // relative to dir
    std::function<void(const std::string& target)> run;
    EFileWriteError::TStep step;
    int err;  // 0: any
  };
  // 64 KiB, well past the 4096-byte limit set below.
  const TBytes big(64 * 1024, 'b');
  std::vector<Case> cases = {
      {"no such folder", "none/show", [](const std::string& t) { AtomicReplace(t, TBytes{'x'}); },
       EFileWriteError::TStep::Create, ENOENT},
      {"a write past the file-size limit", "show",
       [&](const std::string& t) {
         // By default this signal ends the process. When it is ignored, the write fails with EFBIG
         // instead.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit old{};
         getrlimit(RLIMIT_FSIZE, &old);
         rlimit small = old;
         // Only the soft limit is lowered, so the process may raise it again.
         small.rlim_cur = 4096;
         setrlimit(RLIMIT_FSIZE, &small);
         try {
           AtomicReplace(t, big);
         } catch (...) {
           // The limit applies to the whole process, so it is restored before the error travels on
           // to the loop's handler.
           setrlimit(RLIMIT_FSIZE, &old);
           throw;
         }
         setrlimit(RLIMIT_FSIZE, &old);
       },
       EFileWriteError::TStep::Write, EFBIG},
      {"a folder in the target's place", "folder",
       [](const std::string& t) { AtomicReplace(t, TBytes{'x'}); }, EFileWriteError::TStep::Rename,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same folder: a "show" file and a non-empty "folder".
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "folder" / "inside") << "kept";
    std::ofstream(dir / "show") << "old";
    const std::vector<std::string> before = Names();
    try {
      c.run((dir / c.target).string());
      ADD_FAILURE() << "no failure";
    } catch (const EFileWriteError& e) {
      EXPECT_EQ(int(e.Step), int(c.step)) << e.what();
      if (c.err) {
        EXPECT_EQ(e.Errno, c.err) << e.what();
      }
      EXPECT_EQ(e.Target, (dir / c.target).string());
    }
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Read((dir / "show").string()), "old");
    EXPECT_EQ(Read((dir / "folder" / "inside").string()), "kept");
  }
}

TEST_F(AtomicFileTest, AFileNeverCommittedIsRemovedAndAFullDiskIsSaidSo) {
  const std::string target = (dir / "show").string();
  std::ofstream(target) << "old";
  {
    TAtomicFile f(target);
    f.Write("half", 4);
    // While pending, the data sits in a second file next to the target.
    EXPECT_EQ(Names().size(), 2u);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"show"});
  EXPECT_EQ(Read(target), "old");
  // The words of a full disk, and of other failures, name the target as given.
  EXPECT_TRUE(EFileWriteError(EFileWriteError::TStep::Write, ENOSPC, "x", "").NoSpace());
  // An exhausted quota counts as a full disk; an I/O error does not.
  EXPECT_TRUE(EFileWriteError(EFileWriteError::TStep::Flush, EDQUOT, "x", "").NoSpace());
  EXPECT_FALSE(EFileWriteError(EFileWriteError::TStep::Write, EIO, "x", "").NoSpace());
}

}  // namespace
}  // namespace qv
