// Shows from projects: build --project makes what build makes from the same inputs,
// stored names, items taken from an existing show (a show read back as a project),
// cancelling, the motion of a show's slides, and the command line's own fixes (dump finds
// the package, verify's refused password, the complete usage).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/settings_json.h"
#include "compose/slide_compositor.h"
#include "db/db_error.h"
#include "faces/face_finder.h"
#include "project/project.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"
#include "support/show_fixture.h"
#include "tools/pack_commands.h"
#include "tools/show_builder.h"
#include "tools/show_maker.h"
#include "tools/show_project.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kData = QV_TEST_DATA;

// Builds run in this process here, as in the maker: Qt's image plugins are loaded and
// unloaded through the application object, which must outlive them.
class TCoreAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "qv_tools_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { FApp.reset(); }

 private:
  std::unique_ptr<QCoreApplication> FApp;
};
[[maybe_unused]] ::testing::Environment* const kCoreApp =
    ::testing::AddGlobalTestEnvironment(new TCoreAppEnvironment);

class ProjectBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.File("in");
    fs::create_directories(in + "/day 2");
    fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/img10.jpg");
    fs::copy_file(kData + "/pictures/png_rgba_basn6a08.png", in + "/img2.png");
    fs::copy_file(kData + "/pictures/casio_qv-7000sx_noexif.jpg", in + "/day 2/c.jpg");
    fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/track.mp3");
    player = dir.File("player");
    test::WriteFileBytes(player, TBytes(3000, 0x7F));
  }
  std::string Build(const std::string& name, std::vector<std::string> args) {
    std::string show = dir.File(name);
    std::vector<std::string> all{"build", "--out", show, "--player", player};
    all.insert(all.end(), args.begin(), args.end());
    auto r = test::RunPack(all);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return show;
  }
  json Dump(const std::string& show, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"dump", show};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = test::RunPack(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Status == 0 ? json::parse(r.Out) : json();
  }
  static json Table(const json& doc, const std::string& name) {
    for (const auto& t : doc["tables"])
      if (t["name"] == name) return t;
    return json();
  }
  static json Records(const json& doc, const std::string& table) {
    return Table(doc, table)["records"];
  }
  static std::vector<std::string> FieldNames(const json& doc, const std::string& table) {
    std::vector<std::string> out;
    const json fields = Table(doc, table)["fields"];
    for (const auto& f : fields) out.push_back(f["name"]);
    return out;
  }
  // The "motion" value of each "Images" record ("-" where the field is absent).
  static std::vector<std::string> Motions(const json& doc) {
    std::vector<std::string> out;
    for (const auto& r : Records(doc, "Images")) out.push_back(r["values"].value("motion", "-"));
    return out;
  }
  static std::string Info(const std::string& show) {
    auto r = test::RunPack({"info", show});
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Out;
  }
  static std::vector<std::string> StoredNames(const json& doc) {
    std::vector<std::string> out;
    for (const auto& r : Records(doc, "Images")) out.push_back(r["values"]["filename"]);
    return out;
  }
  void WriteProject(const std::string& file, const json& j) { std::ofstream(file) << j.dump(2); }

  test::TTempDir dir;
  std::string in, player;
};

TEST_F(ProjectBuildTest, AProjectMakesTheShowBuildMakesFromTheSameInputs) {
  std::string direct = Build("direct", {"--set", "SS_DelayTime=9", "--set", "SS_Caption=旅行", in});
  // The project names the same files, relative to its own folder, in the same order.
  fs::create_directories(dir.File("proj"));
  const std::string file = dir.File("proj/trip.qvproj");
  WriteProject(file, {{"settings", {{"SS_DelayTime", 9}, {"SS_Caption", "旅行"}}},
                      {"pictures",
                       {{{"path", "../in/day 2/c.jpg"}, {"name", "day 2/c.jpg"}},
                        {{"path", "../in/img2.png"}, {"name", "img2.png"}},
                        "../in/img10.jpg"}},
                      {"music", {"../in/track.mp3"}}});
  std::string fromProject = Build("project", {"--project", file});
  json a = Dump(direct), b = Dump(fromProject);
  EXPECT_EQ(StoredNames(b), (std::vector<std::string>{"day 2/c.jpg", "img2.png", "img10.jpg"}));
  EXPECT_EQ(a, b);

  // Options on top of the project: --set, and a password encrypts as without a project.
  std::string onTop = Build("ontop", {"--project", file, "--set", "SS_DelayTime=4", "--password",
                                      "pw", "--cipher", "Twofish"});
  json c = Dump(onTop, {"--password", "pw"});
  EXPECT_EQ(c["settings"]["SS_DelayTime"], 4);
  EXPECT_EQ(c["settings"]["SS_Caption"], "旅行");
  EXPECT_EQ(Records(c, "Images"), Records(a, "Images"));

  // What does not go with a project, and a project that wants a password.
  auto r =
      test::RunPack({"build", "--out", dir.File("x"), "--player", player, "--project", file, in});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("give no INPUT with --project"), std::string::npos) << r.Err;
  json locked = json::parse(std::ifstream(file));
  locked["package"] = {{"encrypted", true}};
  WriteProject(file, locked);
  r = test::RunPack({"build", "--out", dir.File("x"), "--player", player, "--project", file});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("trip.qvproj makes an encrypted show"), std::string::npos) << r.Err;
  WriteProject(file, {{"pictures", {{{"name", "a.jpg"}}}}});
  r = test::RunPack({"build", "--out", dir.File("x"), "--player", player, "--project", file});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("trip.qvproj: picture 1 has neither"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(dir.File("x")));
}

TEST_F(ProjectBuildTest, StoredNamesByDefaultKeptOrStripped) {
  const std::string single = dir.File("single.jpg");
  fs::copy_file(kData + "/pictures/samsung_gt-i9000_orient6.jpg", single);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
  } cases[] = {
      {{in, single}, {"day 2/c.jpg", "img2.png", "img10.jpg", "single.jpg"}},
      {{in + "/day 2", single}, {"c.jpg", "single.jpg"}},
      {{"--keep-paths", in + "/day 2", single}, {in + "/day 2/c.jpg", single}},
      {{"--strip-paths", in, single}, {"c.jpg", "img2.png", "img10.jpg", "single.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(StoredNames(Dump(Build("show", c.args))), c.names);
  }
  auto r = test::RunPack(
      {"build", "--out", dir.File("x"), "--player", player, "--keep-paths", "--strip-paths", in});
  EXPECT_EQ(r.Status, 2);
}

TEST_F(ProjectBuildTest, AShowBecomesAProjectThatRemakesItWithoutTheOriginals) {
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted);
    std::vector<std::string> pw;
    if (encrypted) pw = {"--password", "旧密码"};
    std::vector<std::string> args{"--set", "SS_Caption=Old", "--compress", in};
    args.insert(args.end(), pw.begin(), pw.end());
    std::string old = Build("old", args);
    json before = Dump(old, pw);

    std::optional<std::string> password;
    if (encrypted) password = "旧密码";
    project::TProject p = pack::ProjectFromShow(old, password);
    EXPECT_EQ(p.Settings.SS_Caption, "Old");
    EXPECT_EQ(p.Package.Compress, true);
    EXPECT_EQ(p.Package.Encrypted, encrypted);
    ASSERT_EQ(p.Pictures.size(), 3u);
    ASSERT_EQ(p.Music.size(), 1u);
    EXPECT_EQ(p.Pictures[1].StoredName, "img2.png");
    EXPECT_EQ(p.Pictures[1].Record, 1);
    EXPECT_EQ(p.Pictures[1].Show, old);
    EXPECT_EQ(p.Pictures[1].Size, int64_t(fs::file_size(in + "/img2.png")));
    EXPECT_EQ(p.Pictures[1].Sha256, Records(before, "Images")[1]["values"]["sha256"]);
    EXPECT_GT(p.Pictures[0].FileDateTime, 40000.0);

    // The originals are gone; a reordered project makes a new show from the old one.
    project::MoveItems(p.Pictures, {2}, 0);
    const std::string file = dir.File("again.qvproj");
    project::Save(p, file);
    fs::rename(in, dir.File("moved"));
    std::string again = Build("again", [&] {
      std::vector<std::string> a{"--project", file};
      a.insert(a.end(), pw.begin(), pw.end());
      return a;
    }());
    json after = Dump(again, pw);
    json imagesBefore = Records(before, "Images"), imagesAfter = Records(after, "Images");
    ASSERT_EQ(imagesAfter.size(), 3u);
    EXPECT_EQ(imagesAfter[0]["values"], imagesBefore[2]["values"]);
    EXPECT_EQ(imagesAfter[1]["values"], imagesBefore[0]["values"]);
    EXPECT_EQ(Records(after, "Musics"), Records(before, "Musics"));
    EXPECT_EQ(Records(after, "Thumbs")[0]["values"], Records(before, "Thumbs")[2]["values"]);
    EXPECT_EQ(after["settings"], before["settings"]);
    fs::rename(dir.File("moved"), in);

    if (encrypted) {
      // A wrong password is refused as the other commands refuse it.
      try {
        pack::ProjectFromShow(old, std::string("wrong"));
        ADD_FAILURE();
      } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "访问被拒绝");
      }
      // Made without the old show's password: a clear error naming the show.
      json j = json::parse(std::ifstream(file));
      j["package"]["encrypted"] = false;
      WriteProject(file, j);
      auto r =
          test::RunPack({"build", "--out", dir.File("x"), "--player", player, "--project", file});
      EXPECT_EQ(r.Status, 1);
      EXPECT_NE(r.Err.find(old + ": 访问被拒绝"), std::string::npos) << r.Err;
      EXPECT_FALSE(fs::exists(dir.File("x")));
    } else {
      // A record that changed since the project was made is not taken.
      json j = json::parse(std::ifstream(file));
      j["pictures"][1]["sha256"] = std::string(64, '0');
      WriteProject(file, j);
      auto r =
          test::RunPack({"build", "--out", dir.File("x"), "--player", player, "--project", file});
      EXPECT_EQ(r.Status, 1);
      EXPECT_NE(r.Err.find(old + ": day 2/c.jpg is not the same"), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find("SHA-256 differs"), std::string::npos) << r.Err;
      EXPECT_FALSE(fs::exists(dir.File("x")));
    }
  }
}

TEST_F(ProjectBuildTest, ProgressNamesEachFileAndACancelLeavesNothing) {
  std::vector<std::string> skipped;
  pack::TBuildOptions opt;
  opt.Out = dir.File("out/show");
  fs::create_directories(dir.File("out"));
  opt.Player = player;
  opt.Settings = DefaultShowSettings();
  for (auto& it : project::ExpandInputs({in}, false, skipped))
    (project::IsMusicName(it.Path) ? opt.Music : opt.Pictures).push_back(it);

  // On a worker thread, as the maker runs it.
  std::vector<std::string> seen;
  pack::TBuildReport report;
  std::thread worker([&] {
    report = pack::BuildShow(opt, [&](int done, int total, const std::string& current) {
      EXPECT_EQ(total, 4);
      EXPECT_EQ(done, int(seen.size()));
      seen.push_back(current);
      return true;
    });
  });
  worker.join();
  EXPECT_EQ(report.Images, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{in + "/day 2/c.jpg", in + "/img2.png",
                                            in + "/img10.jpg", in + "/track.mp3", ""}));
  ASSERT_TRUE(fs::exists(opt.Out));

  // Cancelled half way: a distinct exception, the old show untouched and no temporary file.
  auto before = test::ReadFileBytes(opt.Out);
  int calls = 0;
  EXPECT_THROW(pack::BuildShow(opt, [&](int, int, const std::string&) { return ++calls < 3; }),
               pack::EBuildCancelled);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(test::ReadFileBytes(opt.Out), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("out")), fs::directory_iterator()), 1);
}

TEST_F(ProjectBuildTest, FailuresSayWhatAndWhy) {
  // Every input unreadable: the reason comes with the file's name.
  std::ofstream(dir.File("locked.jpg")) << "x";
  auto r =
      test::RunPack({"build", "--out", dir.File("x"), "--player", player, dir.File("locked.jpg")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("locked.jpg: not a picture or music file"), std::string::npos) << r.Err;
  // Nothing there at all: the reason is said too.
  r = test::RunPack({"build", "--out", dir.File("x"), "--player", player, dir.File("nope.jpg")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("nope.jpg: no such file or folder"), std::string::npos) << r.Err;
  // A folder that is not there.
  r = test::RunPack({"build", "--out", dir.File("none/show"), "--player", player, in});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("cannot create a file in " + dir.File("none") + ": No such file"),
            std::string::npos)
      << r.Err;
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  fs::create_directories(dir.File("ro"));
  fs::permissions(dir.File("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  r = test::RunPack({"build", "--out", dir.File("ro/show"), "--player", player, in});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("cannot create a file in " + dir.File("ro") + ": Permission denied"),
            std::string::npos)
      << r.Err;
  fs::permissions(dir.File("ro"), fs::perms::owner_all);
}

TEST_F(ProjectBuildTest, AFullDiskIsSaidInPlainWordsAndLeavesNothing) {
  // A small disk of its own: a tmpfs in a private mount namespace, where the system allows
  // one (user namespaces); the build runs inside it.
  const std::string disk = dir.File("small"), err = dir.File("err"), left = dir.File("left");
  fs::create_directories(disk);
  const std::string script =
      "mount -t tmpfs -o size=64k none \"$1\" 2>/dev/null || exit 77; "
      "\"$2\" build --out \"$1/show\" --player \"$3\" \"$4\" 2>\"$5\"; s=$?; "
      "ls -A \"$1\" >\"$6\"; exit $s";
  const std::string cmd = "unshare -rm sh -c '" + script + "' sh '" + disk + "' '" + QV_PACK_BIN +
                          "' '" + player + "' '" + in + "' '" + err + "' '" + left +
                          "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 127 ||
      !fs::exists(left))
    GTEST_SKIP() << "no private tmpfs here";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream e(err);
  std::string said((std::istreambuf_iterator<char>(e)), {});
  EXPECT_NE(said.find("not enough space on the disk for " + disk + "/show"), std::string::npos)
      << said;
  EXPECT_EQ(fs::file_size(left), 0u) << "files were left behind";
}

TEST_F(ProjectBuildTest, DumpFindsTheShowsPackageAndVerifySaysARefusedPasswordOnStandardError) {
  std::string show = Build("show", {"--password", "pw", in});
  json found = Dump(show, {"--password", "pw"});
  EXPECT_EQ(found["offset"], 3000);
  EXPECT_EQ(found, Dump(show, {"--password", "pw", "--package"}));

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--password", "nope"}, std::vector<std::string>{}}) {
    std::vector<std::string> args{"verify", show};
    args.insert(args.end(), wrong.begin(), wrong.end());
    auto r = test::RunPack(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("访问被拒绝"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out.find("访问被拒绝"), std::string::npos) << r.Out;
  }
}

// A show's pan and zoom: only in shows that move, in an extra last field of "Images"
// beside the settings (whose readers refuse what they do not know), carried through
// dump, info, verify, extract, project files and the maker's opening of a show.
TEST_F(ProjectBuildTest, AStillShowIsWrittenAsBeforeAndAMovingOneGainsOnlyTheMotionField) {
  const std::string still = Build("still", {in});
  // Asking for no motion is the same show, byte for byte.
  EXPECT_EQ(test::ReadFileBytes(Build("off", {"--motion", "off", in})), test::ReadFileBytes(still));
  const json s = Dump(still);
  const std::vector<std::string> stillFields{"filename", "filedatetime", "exifdatetime",
                                             "imagedata", "sha256"};
  EXPECT_EQ(FieldNames(s, "Images"), stillFields);
  EXPECT_EQ(Info(still).find("motion:"), std::string::npos);

  const std::string moving = Build("moving", {"--motion", "gentle", in});
  const json m = Dump(moving);
  std::vector<std::string> movingFields = stillFields;
  movingFields.push_back("motion");
  EXPECT_EQ(FieldNames(m, "Images"), movingFields);
  EXPECT_EQ(Table(m, "Images")["fields"].back()["size"], 100);
  EXPECT_EQ(Motions(m), (std::vector<std::string>{"auto", "auto", "auto"}));
  // Nothing else differs: the settings stream, the other tables and the stored files.
  EXPECT_EQ(m["settings"], s["settings"]);
  for (const char* t : {"Settings", "Musics", "Thumbs"}) EXPECT_EQ(Table(m, t), Table(s, t)) << t;
  json a = Records(m, "Images");
  for (auto& r : a) r["values"].erase("motion");
  EXPECT_EQ(a, Records(s, "Images"));

  EXPECT_NE(Info(moving).find("\nmotion:      gentle (0 pictures with a move of their own)\n"),
            std::string::npos)
      << Info(moving);
  auto r = test::RunPack({"verify", moving});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  fs::create_directories(dir.File("out"));
  r = test::RunPack({"extract", moving, dir.File("out")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* f : {"day 2/c.jpg", "img2.png", "img10.jpg", "track.mp3"})
    EXPECT_EQ(test::ReadFileBytes(dir.File("out/") + fs::path(f).filename().string()),
              test::ReadFileBytes(in + "/" + f))
        << f;

  r = test::RunPack({"build", "--out", dir.File("x"), "--player", player, "--motion", "wild", in});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("--motion must be gentle or off"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(dir.File("x")));
}

TEST_F(ProjectBuildTest, OpeningAShowAndRemakingItFromTheProjectKeepsEachPicturesMove) {
  EXPECT_EQ(pack::ProjectFromShow(Build("still", {in}), std::nullopt).Package.Motion,
            TMotionMode::Off);
  const std::string moving = Build("moving", {"--motion", "gentle", in});
  project::TProject p = pack::ProjectFromShow(moving, std::nullopt);
  EXPECT_EQ(p.Package.Motion, TMotionMode::Gentle);
  ASSERT_EQ(p.Pictures.size(), 3u);
  for (const auto& it : p.Pictures) EXPECT_EQ(it.Motion, std::nullopt);

  // A move set by hand goes into the project file, and from it into the show.
  const TSlideMotion own{{0.1, 0.1, 0.8, 0.8}, {0, 0.25, 0.5, 0.5}};
  const std::string ownText = "0.1 0.1 0.8 0.8 0 0.25 0.5 0.5";
  p.Pictures[2].Motion = own;
  const std::string file = dir.File("again.qvproj");
  project::Save(p, file);
  const std::string again = Build("again", {"--project", file});
  EXPECT_EQ(Motions(Dump(again)), (std::vector<std::string>{"auto", "auto", ownText}));
  EXPECT_NE(Info(again).find("motion:      gentle (1 picture with a move of its own)"),
            std::string::npos);
  EXPECT_EQ(test::RunPack({"verify", again}).Status, 0);
  project::TProject back = pack::ProjectFromShow(again, std::nullopt);
  EXPECT_EQ(back.Package.Motion, TMotionMode::Gentle);
  EXPECT_EQ(back.Pictures[0].Motion, std::nullopt);
  EXPECT_EQ(back.Pictures[2].Motion, own);

  // The command line's choice stands over the project's, either way.
  const std::vector<std::string> still{"-", "-", "-"};
  EXPECT_EQ(Motions(Dump(Build("stilled", {"--project", file, "--motion", "off"}))), still);
  json j = json::parse(std::ifstream(file));
  j["package"].erase("motion");
  WriteProject(file, j);
  EXPECT_EQ(Motions(Dump(Build("still2", {"--project", file}))), still);
  EXPECT_EQ(Motions(Dump(Build("moved", {"--project", file, "--motion", "gentle"}))),
            (std::vector<std::string>{"auto", "auto", ownText}));
}

// The faces found when a moving show is made: stored as the focus of the picture's
// default move, read by the player's choice of move, passed by verify, counted by info,
// and found again (not carried as a move of its own) when the show is opened and remade.
TEST_F(ProjectBuildTest, AMovingShowKeepsTheFacesFoundInEachPictureInSight) {
  if (!FaceFinderBuilt()) GTEST_SKIP() << "built without OpenCV";
  const std::string people = dir.File("people");
  fs::create_directories(people);
  fs::copy_file(kData + "/pictures/samsung_gt-i9000_orient6.jpg", people + "/a.jpg");
  fs::copy_file(kData + "/pictures/canon_eos_5d_mark_iii_22mp.jpg", people + "/b.jpg");
  const std::string show = Build("faces", {"--motion", "gentle", people});
  const std::vector<std::string> motions = Motions(Dump(show));
  ASSERT_EQ(motions.size(), 2u);
  EXPECT_EQ(motions[1], "auto");
  bool valid = false;
  const TStoredMotion stored = ParseStoredMotion(motions[0], &valid);
  EXPECT_TRUE(valid) << motions[0];
  ASSERT_TRUE(stored.Focus) << motions[0];
  EXPECT_EQ(stored.Own, std::nullopt);

  // The player's move of that slide holds the focus in both rectangles, where the move
  // without it (the same slide, the same screen) does not.
  const int w = 480, h = 640;  // the picture upright
  const TSlideMotion move = SlideMotionOf(motions[0], w, h, QSize(1920, 1080), 5000, 0);
  EXPECT_NE(move, SlideMotionOf("auto", w, h, QSize(1920, 1080), 5000, 0));
  const TMotionRect& f = *stored.Focus;
  for (const TMotionRect& r : {move.Start, move.End}) {
    EXPECT_LE(r.X, f.X + 1e-9);
    EXPECT_LE(r.Y, f.Y + 1e-9);
    EXPECT_GE(r.X + r.W, f.X + f.W - 1e-9);
    EXPECT_GE(r.Y + r.H, f.Y + f.H - 1e-9);
  }

  auto r = test::RunPack({"verify", show});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out.find("holds no move"), std::string::npos) << r.Out;
  EXPECT_NE(
      Info(show).find("motion:      gentle (0 pictures with a move of their own, 1 with faces "
                      "in focus)"),
      std::string::npos)
      << Info(show);

  // Opened as a project, the picture takes the default move, and remade, it gets the same
  // focus again.
  project::TProject p = pack::ProjectFromShow(show, std::nullopt);
  ASSERT_EQ(p.Pictures.size(), 2u);
  EXPECT_EQ(p.Pictures[0].Motion, std::nullopt);
  const std::string file = dir.File("faces.qvproj");
  project::Save(p, file);
  EXPECT_EQ(json::parse(std::ifstream(file)).dump().find("focus"), std::string::npos);
  EXPECT_EQ(Motions(Dump(Build("again", {"--project", file}))), motions);
  // A quick look (the maker's Preview) looks for no faces itself, but stores those found
  // already.
  pack::TMakeRequest quick;
  quick.Project = p;
  quick.Out = dir.File("quick");
  quick.Head = player;
  quick.QuickLook = true;
  quick.KnownFaces[p.Pictures[0].Key()] = f;
  pack::MakeShowFile(quick);
  EXPECT_EQ(Motions(Dump(quick.Out)), motions);
  quick.KnownFaces.clear();
  pack::MakeShowFile(quick);
  EXPECT_EQ(Motions(Dump(quick.Out)), (std::vector<std::string>{"auto", "auto"}));
  // One made into a video looks for them as a full build does.
  quick.QuickLookFaces = true;
  pack::MakeShowFile(quick);
  EXPECT_EQ(Motions(Dump(quick.Out)), motions);
  // A move set by hand stands: no faces are looked for in its picture.
  const TSlideMotion own{{0, 0, 1, 1}, {0.1, 0.1, 0.5, 0.5}};
  p.Pictures[0].Motion = own;
  project::Save(p, file);
  EXPECT_EQ(Motions(Dump(Build("own", {"--project", file}))),
            (std::vector<std::string>{MotionText(own), "auto"}));
}

TEST_F(ProjectBuildTest, AStoredMoveThatCannotBeReadIsTheDefaultMove) {
  test::TShowSpec contents;
  contents.WithMotion = true;
  for (const char* text :
       {"0 0 1 1 0 0 1 1", "0 0 2 2 0 0 1 1", "", "自动", "1e999 0 1 1 0 0 1 1"}) {
    test::TStoredFile f{"p" + std::to_string(contents.Images.size()) + ".jpg", 0, test::Bytes("x")};
    f.Motion = text;
    f.Width = 1;
    contents.Images.push_back(f);
  }
  const std::string show = dir.File("odd.show");
  test::WriteShow(show, contents);
  project::TProject p = pack::ProjectFromShow(show, std::nullopt);
  EXPECT_EQ(p.Package.Motion, TMotionMode::Gentle);
  ASSERT_EQ(p.Pictures.size(), 5u);
  EXPECT_EQ(p.Pictures[0].Motion, (TSlideMotion{{0, 0, 1, 1}, {0, 0, 1, 1}}));
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(p.Pictures[i].Motion, std::nullopt) << i;
  EXPECT_NE(Info(show).find("motion:      gentle (1 picture with a move of its own)"),
            std::string::npos);
  // verify passes the show and names the values that are not a move ("" and the
  // default move's "auto" are).
  auto r = test::RunPack({"verify", show});
  EXPECT_EQ(r.Status, 0) << r.Out;
  for (const char* name : {"p1.jpg", "p3.jpg", "p4.jpg"})
    EXPECT_NE(r.Out.find(std::string("(") + name + ") holds no move that can be read"),
              std::string::npos)
        << name << r.Out;
  EXPECT_EQ(r.Out.find("(p2.jpg)"), std::string::npos) << r.Out;
}

TEST(PackUsage, TheProgramsUsageListsEveryCommandsWholeUsage) {
  auto top = test::RunPack({"--help"});
  ASSERT_EQ(top.Status, 0);
  for (const auto& c : pack::Commands()) {
    auto own = test::RunPack({c.Name, "--help"});
    std::string line = own.Out.substr(0, own.Out.find('\n'));
    ASSERT_EQ(line.rfind("usage: quorvex-pack ", 0), 0u) << own.Out;
    EXPECT_NE(top.Out.find(line.substr(std::string("usage: quorvex-pack ").size())),
              std::string::npos)
        << c.Name;
  }
  // Options each command takes, named in its usage.
  for (const char* option :
       {"--project", "--keep-paths", "--strip-paths", "--runtime", "--thumbnail", "--offset",
        "--licences", "--filter-options", "--skip-existing", "--template", "--size"})
    EXPECT_NE(top.Out.find(option), std::string::npos) << option;
  // A usage error prints the same text as --help.
  auto bad = test::RunPack({"build", "--out"});
  EXPECT_EQ(bad.Status, 2);
  EXPECT_NE(bad.Err.find("(--project FILE.qvproj | INPUT...)"), std::string::npos) << bad.Err;
}

}  // namespace
}  // namespace qv
