// quorvex-pack build, verify and info: shows built from the bundled pictures and music
// come back exactly through dump, refuse to leave half files behind, and report what
// they skip.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/date_time.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"
#include "tools/pack_open.h"
#include "tools/show_builder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kData = QV_TEST_DATA;

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.File("in");
    fs::create_directories(in + "/sub");
    // Natural order: img2 before img10; the sub folder's picture comes where "sub" sorts.
    fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/img10.jpg");
    // Plain byte order would put img10 before img2, since '1' sorts below '2', so this pair tells
    // the two orders apart.
    fs::copy_file(kData + "/pictures/png_rgba_basn6a08.png", in + "/img2.png");
    fs::copy_file(kData + "/pictures/samsung_gt-i9000_orient6.jpg", in + "/sub/photo.jpg");
    // The upper-case extension checks that music is recognised whatever the case of its ending.
    fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/track.MP3");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool starts.
    std::ofstream(in + "/notes.txt") << "not a picture";
    player = dir.File("player");
    // The length matters more than the content: the tests expect the package at offset 3000, and
    // info to print this size.
    test::WriteFileBytes(player, TBytes(3000, 0x7F));
  }
  // Runs dump on the show and parses its standard output as JSON; extra carries options such as
  // the password. The status check is not fatal, so after a failed run the parse may throw as
  // well, which also fails the test.
  json Dump(const std::string& show, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"dump", show, "--package"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = test::RunPack(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return json::parse(r.Out);
  }
  // Returns a reference into doc, so doc must outlive the result. An unknown name gives a null
  // value, static so that the reference stays valid.
  static const json& Table(const json& doc, const std::string& name) {
    for (const auto& t : doc["tables"])
      if (t["name"] == name) return t;
    static json none;
    return none;
  }
  test::TTempDir dir;
  std::string in, player;
};

TEST_F(BuildTest, ShowsRoundTripInEveryStoredForm) {
  struct Form {
    std::vector<std::string> args;
  } forms[] = {
      {{}},
      {{"--compress"}},
      {{"--password", "密码 1", "--cipher", "Blowfish", "--mode", "1"}},
      {{"--password", "x", "--cipher", "Twofish", "--mode", "0", "--compress"}},
      {{"--password", "x", "--cipher", "Gost", "--mode", "4"}},
  };
  // Each form builds to the same path, so from the second round on the build must also replace an
  // existing show.
  for (const Form& f : forms) {
    std::string show = dir.File("show");
    std::vector<std::string> args{"build", "--out",          show, "--player", player,
                                  "--set", "SS_DelayTime=9", in};
    args.insert(args.end(), f.args.begin(), f.args.end());
    auto r = test::RunPack(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A skipped file is reported on standard error while the status stays 0.
    EXPECT_NE(r.Err.find("notes.txt: not a picture or music file"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out.find("密码"), std::string::npos) << "the password is never printed";

    std::vector<std::string> pw;
    // The password is looked for only as the first option of a form, so a new encrypted form must
    // start with it. Neither verify nor dump is told the cipher or mode.
    if (!f.args.empty() && f.args[0] == "--password") pw = {"--password", f.args[1]};
    std::vector<std::string> verify{"verify", show};
    verify.insert(verify.end(), pw.begin(), pw.end());
    auto v = test::RunPack(verify);
    EXPECT_EQ(v.Status, 0) << v.Out;

    json doc = Dump(show, pw);
    EXPECT_EQ(doc["offset"], 3000);
    EXPECT_EQ(doc["settings"]["SS_DelayTime"], 9);
    EXPECT_EQ(doc["settings"]["SS_StartupPage"], true);
    const json& images = Table(doc, "Images")["records"];
    ASSERT_EQ(images.size(), 3u);
    // Stored names are relative to the folder the files were added from.
    std::vector<std::string> expected{"img2.png", "img10.jpg", "sub/photo.jpg"};
    // The names in expected are also paths below the input folder, so one list checks the order,
    // the stored names and, by hash, the unchanged bytes.
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(images[i]["values"]["filename"], expected[i]);
      EXPECT_EQ(images[i]["values"]["imagedata"]["sha256"],
                Sha256Hex(test::ReadFileBytes(in + "/" + expected[i])));
    }
    EXPECT_GT(images[2]["values"]["exifdatetime"].get<double>(), 36000.0);  // 2010s camera date
    EXPECT_EQ(images[0]["values"]["exifdatetime"], 0.0);                    // a PNG has none
    const json& thumbs = Table(doc, "Thumbs")["records"];
    ASSERT_EQ(thumbs.size(), 3u);
    EXPECT_EQ(thumbs[2]["values"]["width"], 480);  // orientation 6: upright portrait
    EXPECT_EQ(thumbs[2]["values"]["height"], 640);
    // Thumbs records follow the order of the images: 1 is img10.jpg with the JPEG code 3, and 0 is
    // img2.png with code 8.
    EXPECT_EQ(thumbs[1]["values"]["imagetype"], 3);
    EXPECT_EQ(thumbs[0]["values"]["imagetype"], 8);
    const json& tracks = Table(doc, "Musics")["records"];
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]["values"]["musicdata"]["sha256"],
              Sha256Hex(test::ReadFileBytes(in + "/track.MP3")));
    struct stat st;
    ASSERT_EQ(stat(show.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
  }
}

// Feeds a whole dump, not just its settings part, to a second build. That build has no --set, so
// equal settings can only have come through the file.
TEST_F(BuildTest, SettingsFromADumpFeedBack) {
  std::string show = dir.File("show");
  ASSERT_EQ(test::RunPack({"build", "--out", show, "--player", player, "--strip-paths", "--set",
                           "SS_BColor=clRed", "--set", "SS_Caption=我的相册", in})
                .Status,
            0);
  json doc = Dump(show);
  // The colour name comes back as a number with red in the lowest byte: 0x0000FF is 255.
  EXPECT_EQ(doc["settings"]["SS_BColor"], 255);
  EXPECT_EQ(Table(doc, "Images")["records"][0]["values"]["filename"], "img2.png");
  std::ofstream(dir.File("s.json")) << doc.dump();
  std::string again = dir.File("again");
  auto r = test::RunPack(
      {"build", "--out", again, "--player", player, "--settings", dir.File("s.json"), in});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(Dump(again)["settings"], doc["settings"]);
}

TEST_F(BuildTest, BadInputsAreReportedAndLeaveNoHalfShow) {
  std::string show = dir.File("show");
  // A folder without pictures or music.
  fs::create_directories(dir.File("empty"));
  std::ofstream(dir.File("empty/a.txt")) << "x";
  auto r = test::RunPack({"build", "--out", show, "--player", player, dir.File("empty")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("none of the inputs"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(show));

  // A missing player is a clear error.
  r = test::RunPack({"build", "--out", show, "--player", dir.File("nope"), in});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("player not found"), std::string::npos);

  // A name with no code page 936 form, and a link to nothing, are skipped with a reason.
  fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/smile\xF0\x9F\x98\x80.jpg");
  // The link's target never exists, so the build meets a picture name it cannot read as a file;
  // one such input must not fail the rest.
  fs::create_symlink(dir.File("gone"), in + "/dangling.jpg");
  r = test::RunPack({"build", "--out", show, "--player", player, in});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("code page 936"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("dangling.jpg: not a regular file"), std::string::npos) << r.Err;

  // A full disk (a file-size limit): the build fails and leaves nothing behind.
  fs::remove(show);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The child process inherits this limit. The 3000-byte player fits within 20000 bytes but the
  // whole show must not, so writing fails partway. Only the soft limit is lowered, because an
  // unprivileged process could not raise the hard one again.
  small.rlim_cur = 20000;
  setrlimit(RLIMIT_FSIZE, &small);
  r = test::RunPack({"build", "--out", show, "--player", player, in});
  // Restored before any check, so that the test program's own output is not limited.
  setrlimit(RLIMIT_FSIZE, &old);
  // RunPack reports death by a signal as 128 plus its number, so 1 means the tool survived the
  // limit and exited by itself.
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_FALSE(fs::exists(show));
  // Temporary files beside the output would start with ".show."; rfind from position 0 matches
  // only at the start of a name.
  for (const auto& e : fs::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().filename().string().rfind(".show.", 0), std::string::npos) << e.path();
}

TEST(ShowBuilder, NaturalOrderAndTypeCodes) {
  std::vector<std::string> names{"img10.jpg", "IMG2.jpg", "img1.jpg", "a",
                                 "img02.jpg", "b1c",      "b01c"};
  // Digit runs compare as numbers, so 2 comes before 10. In the ties, 'I' (0x49) puts IMG2 before
  // img02, and '0' (0x30) puts b01c before b1c.
  std::sort(names.begin(), names.end(), project::NaturalLess);
  // Names equal but for case or leading zeros fall back to plain byte order.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b01c", "b1c", "img1.jpg", "IMG2.jpg",
                                             "img02.jpg", "img10.jpg"}));
  EXPECT_EQ(pack::ImageTypeCode("jpeg", "x.jpg"), 3);
  // The same decoded format gives 21 or 1 depending on the file's ending, so both arguments count.
  EXPECT_EQ(pack::ImageTypeCode("tiff", "x.NEF"), 21);
  EXPECT_EQ(pack::ImageTypeCode("tiff", "x.tif"), 1);
  EXPECT_EQ(pack::ImageTypeCode("pgm", "x.pgm"), 12);
  EXPECT_EQ(pack::ImageTypeCode("webp", "x.webp"), 0);
}

TEST_F(BuildTest, InfoSummarisesTheShow) {
  std::string show = dir.File("show");
  auto b = test::RunPack({"build", "--out", show, "--player", player, "--compress", in});
  ASSERT_EQ(b.Status, 0) << b.Err;
  auto r = test::RunPack({"info", show});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The strings include their spacing, so a change to the column layout fails here too. 3000 /
  // 1024 gives 2.93, and the delay of 5 is the value used without --set.
  for (const char* want :
       {"player:      2.93 KB (3000 bytes)", "compression: ZLIB", "Images     3 records",
        "SS_DelayTime           5", "  614 x 460", "track.MP3"})
    EXPECT_NE(r.Out.find(want), std::string::npos) << want << "\n" << r.Out;
}

TEST_F(BuildTest, VerifyFindsDamage) {
  std::string show = dir.File("show");
  ASSERT_EQ(test::RunPack({"build", "--out", show, "--player", player, in}).Status, 0);
  TBytes bytes = test::ReadFileBytes(show);
  // Break the record tab position of the first table.
  const size_t header = 3000 + 10837;
  // XOR flips one bit, so the byte is sure to change whatever it held.
  bytes[header + 33] ^= 0x40;
  test::WriteFileBytes(dir.File("broken"), bytes);
  auto r = test::RunPack({"verify", dir.File("broken")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("table Settings"), std::string::npos) << r.Out;
  // The earlier break is still in bytes, so this file has both faults, and the message about its
  // end must appear even so.
  bytes.back() ^= 1;
  test::WriteFileBytes(dir.File("broken"), bytes);
  r = test::RunPack({"verify", dir.File("broken")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Out.find("应用程序已损坏！"), std::string::npos);
}

}  // namespace
}  // namespace qv
