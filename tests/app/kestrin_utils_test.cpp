/*
 * Checks small helpers for sizes, dates, numbers, stored paths and files, mostly through tables of
 * inputs and expected results. The text and path tests need no setup. The tests that touch files
 * share the TempEnv fixture, which gives each test its own folder and removes it afterwards. Two
 * tests also change the process environment, TZ for local file times and TMPDIR for the temporary
 * folder.
 */
#include "app/kestrin_utils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/date_time.h"

namespace qv {
namespace {

double DT(int y, int mo, int d, int h, int mi, int s) {
  return EncodeDateTime({y, mo, d, h, mi, s, 0}).value();
}

// The byte count picks the unit and the number of decimals before rounding: two below 10 units,
// one below 100, none from there on. Rounding goes up, so 1025 / 1024 = 1.0009... gives 1.01.
// 1048575 bytes is still in the KB band and becomes "1,024 KB", not "1.00 MB". MB is the largest
// unit, and the top int64 value, just under 2^63, rounds up to 2^43 MB.
TEST(SizeToText, BandsRoundUpAndGroupThousands) {
  struct Case {
    int64_t n;
    const char* text;
  } cases[] = {
      {0, "0 字节"},
      {-5, "-5 字节"},
      {1023, "1023 字节"},
      {1024, "1.00 KB"},
      {1025, "1.01 KB"},
      {10239, "10.00 KB"},  // 9.999 rounds up past the band's own width
      {10240, "10.0 KB"},
      {10241, "10.1 KB"},
      {102399, "100.0 KB"},
      {102400, "100 KB"},
      {1048575, "1,024 KB"},
      {1048576, "1.00 MB"},
      {1048577, "1.01 MB"},
      {10485760, "10.0 MB"},
      {104857600, "100 MB"},
      {1099511627776, "1,048,576 MB"},
      {std::numeric_limits<int64_t>::max(), "8,796,093,022,208 MB"},
  };
  // The first argument goes between the number and the unit.
  for (const Case& c : cases) EXPECT_EQ(SizeToText(" ", c.n), c.text) << c.n;
  EXPECT_EQ(SizeToText("", 1023), "1023字节");
}

TEST(DatePartText, KindsAndMissingDates) {
  const double t = DT(2006, 7, 8, 9, 5, 3);
  // The index is the kind. 0 and 8 lie outside the known kinds 1 to 7 and give an empty text even
  // for a valid date.
  const char* expected[] = {"", "2006-07-08 09:05", "2006", "07", "08", "09", "05", "03", ""};
  for (int kind = 0; kind <= 8; ++kind) EXPECT_EQ(DatePartText(kind, t), expected[kind]) << kind;
  // Zero, negative, not-a-number and far too large values all count as no date.
  for (double none : {0.0, -1.5, std::numeric_limits<double>::quiet_NaN(), 1e300})
    for (int kind = 1; kind <= 7; ++kind) EXPECT_EQ(DatePartText(kind, none), "") << none;
}

TEST(TrimExifText, TrailingNulsGoInnerNulsBecomeBlanks) {
  using namespace std::string_literals;
  // The fields are std::string filled from s literals, which keep their length. A plain C string
  // would end at the first NUL and lose the part under test.
  struct Case {
    std::string in, out;
  } cases[] = {
      {""s, ""s},
      {"\0\0\0"s, ""s},
      {"Canon\0\0\0"s, "Canon"s},
      {"Canon\0EOS\0\0"s, "Canon EOS"s},
      {"\0Nikon"s, " Nikon"s},
      {"Sony  "s, "Sony  "s},  // blanks are kept: only NULs are padding
  };
  for (const Case& c : cases) EXPECT_EQ(TrimExifText(c.in), c.out);
}

// The folder part keeps its separator, so folder plus name gives the path back. The base name
// loses only the last extension, and a name whose single dot comes first, such as ".profile", is
// kept whole.
TEST(StoredNames, PartsSplitAtBackslashSlashOrColon) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* base;
  } cases[] = {
      {"C:\\Photos\\IMG_0001.JPG", "IMG_0001.JPG", "C:\\Photos\\", "IMG_0001"},
      {"D:IMG.JPG", "IMG.JPG", "D:", "IMG"},
      {"/home/u/a.b.c", "a.b.c", "/home/u/", "a.b"},
      {".profile", ".profile", "", ".profile"},
      {"x\\.profile", ".profile", "x\\", ".profile"},
      {"README", "README", "", "README"},
      {"name.", "name.", "", "name"},
      {"dir.d\\file", "file", "dir.d\\", "file"},  // a dot in the folder is no extension
      {"C:\\Photos\\", "", "C:\\Photos\\", ""},
      {"照片\\春天.jpg", "春天.jpg", "照片\\", "春天"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractBaseName(c.path), c.base) << c.path;
  }
  // Positions count from 1, which leaves 0 free to mean that the character does not occur.
  EXPECT_EQ(LastCharPos("a.b.c", '.'), 4);
  EXPECT_EQ(LastCharPos("abc", '.'), 0);
}

// The value is first rounded to the given decimals, then written with at most precision
// significant digits. For {4, 2}, 12345.678 becomes 12345.68; its five integer digits exceed the
// precision of 4, so it is written as 1.235E4. Trailing zeros are dropped, which turns
// 1.234567890E10 into 1.23456789E10.
TEST(FormatNumber, RoundsThenWritesShortestForm) {
  struct Case {
    int precision, digits;
    double x;
    const char* text;
  } cases[] = {
      {10, 2, 12.346, "12.35"},
      {10, 2, 12.5, "12.5"},
      {10, 2, 3.0, "3"},
      {10, 2, 2.8, "2.8"},
      {10, 2, 50, "50"},
      {10, 2, 0.6667, "0.67"},
      {10, 2, -0.3333, "-0.33"},
      {10, 2, 0.004, "0"},
      {10, 2, -0.004, "0"},  // no "-0"
      {10, 2, 0, "0"},
      {10, 2, 0.125, "0.13"},  // an exact half rounds away from zero
      {10, 2, -0.125, "-0.13"},
      {10, 2, 2.675, "2.67"},  // stored as 2.67499999...
      {10, 2, 99.999, "100"},
      {10, 2, 1234567.891, "1234567.89"},
      {10, 2, 1e12, "1E12"},  // more integer digits than the precision
      {10, 2, 12345678901.0, "1.23456789E10"},
      {4, 2, 12345.678, "1.235E4"},
      {4, 3, 1.23456, "1.235"},  // precision, not digits, limits here
      {10, 0, 2.5, "3"},
      {10, 5, 0.00005, "5E-5"},
      {10, 2, std::numeric_limits<double>::infinity(), "INF"},
      {10, 2, -std::numeric_limits<double>::infinity(), "-INF"},
      {10, 2, std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumber(c.precision, c.digits, c.x), c.text)
        << c.precision << "," << c.digits << "," << c.x;
}

TEST(AddBackslash, AppendsSlashOnlyWhenNeeded) {
  // An empty path stays empty, as a lone "/" would name the root folder.
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("/tmp"), "/tmp/");
  EXPECT_EQ(AddBackslash("/tmp/"), "/tmp/");
  EXPECT_EQ(AddBackslash("/"), "/");
}

class TempEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the final name in place of the X characters.
    char tmpl[] = "/tmp/qv_kestrin_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + Dir + "'";
    (void)!std::system(cmd.c_str());
  }
  // Leaves an empty file. The mode applies to later opens, so even 0444 lets this first one
  // succeed.
  std::string MakeFile(const std::string& name, mode_t mode = 0644) {
    std::string path = Dir + "/" + name;
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    EXPECT_GE(fd, 0);
    ::close(fd);
    return path;
  }
  static time_t MTime(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mtime;
  }
  std::string Dir;
};

using SetFileDateTimeTest = TempEnv;

TEST_F(SetFileDateTimeTest, SetsLocalTimeRoundedToEvenSeconds) {
  // The test harness runs in Asia/Shanghai (UTC+8); make a direct run agree.
  setenv("TZ", "Asia/Shanghai", 1);
  // Makes the C library take up the changed TZ before local times are converted.
  tzset();
  std::string path = MakeFile("a.jpg");
  // 09:05:03 local is 01:05:02 UTC after rounding to even seconds.
  ASSERT_TRUE(SetFileDateTime(path, DT(2006, 7, 8, 9, 5, 3)));
  EXPECT_EQ(MTime(path), 1152320702);
  ASSERT_TRUE(SetFileDateTime(path, DT(1980, 1, 1, 0, 0, 0)));
  // Midnight in UTC+8 is eight hours earlier in UTC, still in 1979. The date is accepted because
  // the range is judged by local time.
  EXPECT_EQ(MTime(path), 315532800 - 8 * 3600);
}

TEST_F(SetFileDateTimeTest, OutOfDosRangeLeavesTheTime) {
  std::string path = MakeFile("a.jpg");
  // Sets a known modification time far from the present and leaves the access time alone, so that
  // any change shows up in the checks below.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  for (double t : {DT(1979, 12, 31, 23, 59, 59), DT(2108, 1, 1, 0, 0, 0), 0.0,
                   std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(SetFileDateTime(path, t)) << t;
    EXPECT_EQ(MTime(path), 1000000000) << t;
  }
  EXPECT_FALSE(SetFileDateTime(Dir + "/missing.jpg", DT(2006, 7, 8, 9, 5, 3)));
}

using ForceDeleteFileTest = TempEnv;

TEST_F(ForceDeleteFileTest, DeletesReadOnlyFilesButNeverChangesLinkTargets) {
  std::string ro = MakeFile("music.tmp", 0444);
  ForceDeleteFile(ro);
  EXPECT_NE(::access(ro.c_str(), F_OK), 0);

  // Changing permissions through a link would reach its target. The target must therefore still
  // exist afterwards and still have mode 0444.
  std::string target = MakeFile("target", 0444);
  std::string link = Dir + "/link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ForceDeleteFile(link);
  struct stat st;
  // lstat again asks about the link itself, not about what it points to.
  EXPECT_NE(::lstat(link.c_str(), &st), 0);
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  ForceDeleteFile(Dir + "/missing");  // no file: nothing happens
}

TEST(GetTempFolder, UsesTmpdirWithSlash) {
  const char* old = std::getenv("TMPDIR");
  // Copied before the loop, since setenv and unsetenv may invalidate the pointer from getenv.
  // Afterwards old only tells whether the variable was set at all.
  std::string saved = old ? old : "";
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* folder;
  } cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/x/", "/x/"}};
  for (const Case& c : cases) {
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(GetTempFolder(), c.folder);
  }
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace qv
