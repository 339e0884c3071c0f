// A show's pan and zoom as the builder stores it: only in shows that move, in an extra
// field of "Images" beside the settings (whose readers refuse what they do not know),
// and carried through dump, info, verify, extract, project files and the maker's opening
// of a show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "project/project.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"
#include "support/show_fixture.h"
#include "tools/show_project.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kData = QV_TEST_DATA;

// The tests run the pack tool through Build, then read the result back as dump JSON, info text or
// a verify status. Each test gets its own fixture object, so no show is left over from another
// test.
class ShowMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.File("in");
    fs::create_directories(in);
    // The names a, b and c fix the order the tests rely on: index 2 in Motions and in Pictures is
    // c.jpg. The track adds no record to "Images", which keeps three.
    fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/a.jpg");
    fs::copy_file(kData + "/pictures/png_rgba_basn6a08.png", in + "/b.png");
    fs::copy_file(kData + "/pictures/samsung_gt-i9000_orient6.jpg", in + "/c.jpg");
    fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/track.mp3");
    player = dir.File("player");
    test::WriteFileBytes(player, TBytes(3000, 0x7F));
  }
  std::string Build(const std::string& name, std::vector<std::string> args) {
    // The path is returned even when the build fails, because a fatal assertion cannot be used in
    // a function that returns a value. Later checks on that show may then fail as well.
    std::string show = dir.File(name);
    std::vector<std::string> all{"build", "--out", show, "--player", player};
    all.insert(all.end(), args.begin(), args.end());
    auto r = test::RunPack(all);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return show;
  }
  static json Dump(const std::string& show) {
    auto r = test::RunPack({"dump", show});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Output of a failed run is not parsed, since json::parse would throw on text that is not JSON
    // and hide the status and error reported above.
    return r.Status == 0 ? json::parse(r.Out) : json();
  }
  static json Table(const json& doc, const std::string& name) {
    for (const auto& t : doc["tables"])
      if (t["name"] == name) return t;
    // A null value stands for a table that is not in the dump.
    return json();
  }
  static std::vector<std::string> FieldNames(const json& doc, const std::string& table) {
    std::vector<std::string> out;
    // Table returns by value, so its result is held in a local while the loop walks a reference
    // into it. The table must exist, because indexing a const null value throws.
    const json t = Table(doc, table);
    for (const auto& f : t["fields"]) out.push_back(f["name"]);
    return out;
  }
  // The "motion" value of each "Images" record ("-" where the field is absent).
  static std::vector<std::string> Motions(const json& doc) {
    std::vector<std::string> out;
    const json t = Table(doc, "Images");
    // A field that is present but empty gives "", which stays distinct from "-".
    for (const auto& r : t["records"]) out.push_back(r["values"].value("motion", "-"));
    return out;
  }
  static std::string Info(const std::string& show) {
    auto r = test::RunPack({"info", show});
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Out;
  }
  static void Verifies(const std::string& show) {
    auto r = test::RunPack({"verify", show});
    EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  }

  test::TTempDir dir;
  std::string in, player;
};

TEST_F(ShowMotionTest, AStillShowIsWrittenAsBeforeAndAMovingOneGainsOnlyTheField) {
  // The reference for the whole test. The "off" build has another output name yet must give equal
  // bytes, so nothing in a show may depend on where it is written.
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
  // The vectors are compared in order, so the new field has to come last, after the five a still
  // show has.
  movingFields.push_back("motion");
  EXPECT_EQ(FieldNames(m, "Images"), movingFields);
  // The move written out in the next test, "0.1 0.1 0.8 0.8 0 0.25 0.5 0.5", takes 30 characters,
  // well within this size.
  EXPECT_EQ(Table(m, "Images")["fields"].back()["size"], 100);
  EXPECT_EQ(Motions(m), (std::vector<std::string>{"auto", "auto", "auto"}));
  // Nothing else differs: the settings stream, the other tables and the stored files.
  EXPECT_EQ(m["settings"], s["settings"]);
  for (const char* t : {"Settings", "Musics", "Thumbs"}) EXPECT_EQ(Table(m, t), Table(s, t)) << t;
  // Copies, so that erasing "motion" from a leaves m as dumped. With that key gone the records
  // must match those of the still show in full.
  json a = Table(m, "Images")["records"], b = Table(s, "Images")["records"];
  for (auto& r : a) r["values"].erase("motion");
  EXPECT_EQ(a, b);

  // "auto" does not count as a move of a picture's own, hence 0. The leading newline ties the
  // match to the start of a line.
  EXPECT_NE(Info(moving).find("\nmotion:      gentle (0 pictures with a move of their own)\n"),
            std::string::npos)
      << Info(moving);
  Verifies(moving);
  fs::create_directories(dir.File("out"));
  auto r = test::RunPack({"extract", moving, dir.File("out")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* f : {"a.jpg", "b.png", "c.jpg", "track.mp3"})
    EXPECT_EQ(test::ReadFileBytes(dir.File("out/") + f), test::ReadFileBytes(in + "/" + f)) << f;

  // Calls RunPack directly because Build expects status 0. The unknown value is refused with
  // status 2, and no output file may be left behind.
  r = test::RunPack({"build", "--out", dir.File("x"), "--player", player, "--motion", "wild", in});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("--motion must be gentle or off"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(dir.File("x")));
}

// The chain is show to project, project to file, file to show, and back to a project, with one
// picture's move set by hand on the way.
TEST_F(ShowMotionTest, OpeningAShowAndRemakingItFromTheProjectKeepsEachPicturesMove) {
  EXPECT_EQ(pack::ProjectFromShow(Build("still", {in}), std::nullopt).Package.Motion,
            TMotionMode::Off);
  const std::string moving = Build("moving", {"--motion", "gentle", in});
  project::TProject p = pack::ProjectFromShow(moving, std::nullopt);
  EXPECT_EQ(p.Package.Motion, TMotionMode::Gentle);
  // Fatal, because Pictures[2] is indexed further down.
  ASSERT_EQ(p.Pictures.size(), 3u);
  // A stored "auto" comes back as no value, not as a concrete move, so saving the project again
  // does not turn the default into a move of the picture's own.
  for (const auto& it : p.Pictures) EXPECT_EQ(it.Motion, std::nullopt);

  // A move set by hand goes into the project file, and from it into the show.
  const TSlideMotion own{{0.1, 0.1, 0.8, 0.8}, {0, 0.25, 0.5, 0.5}};
  p.Pictures[2].Motion = own;
  const std::string file = dir.File("again.qvproj");
  project::Save(p, file);
  // Neither a folder nor --motion is given: the pictures and the gentle mode both come from the
  // project file.
  const std::string again = Build("again", {"--project", file});
  // The eight numbers of own are stored in order as one text, in their short form, and the
  // untouched pictures keep "auto".
  EXPECT_EQ(Motions(Dump(again)),
            (std::vector<std::string>{"auto", "auto", "0.1 0.1 0.8 0.8 0 0.25 0.5 0.5"}));
  EXPECT_NE(Info(again).find("motion:      gentle (1 picture with a move of its own)"),
            std::string::npos);
  Verifies(again);
  project::TProject back = pack::ProjectFromShow(again, std::nullopt);
  EXPECT_EQ(back.Package.Motion, TMotionMode::Gentle);
  EXPECT_EQ(back.Pictures[0].Motion, std::nullopt);
  // Compared for equality, so the stored text must read back to the very same numbers.
  EXPECT_EQ(back.Pictures[2].Motion, own);

  // The command line's choice stands over the project's, either way.
  EXPECT_EQ(Motions(Dump(Build("stilled", {"--project", file, "--motion", "off"}))),
            (std::vector<std::string>{"-", "-", "-"}));
  // The reading stream is a temporary and is closed before the same file is opened for writing
  // below.
  json j = json::parse(std::ifstream(file));
  // Removes only the show's mode; the third picture's own move stays in the project file.
  j["package"].erase("motion");
  std::ofstream(file) << j.dump();
  // Without a mode the project builds a still show, and the move that c.jpg still has is not
  // written.
  EXPECT_EQ(Motions(Dump(Build("still2", {"--project", file}))),
            (std::vector<std::string>{"-", "-", "-"}));
  // The same file with --motion gentle brings that move back, so a picture's move takes effect
  // only when the show itself moves.
  EXPECT_EQ(Motions(Dump(Build("moved", {"--project", file, "--motion", "gentle"}))),
            (std::vector<std::string>{"auto", "auto", "0.1 0.1 0.8 0.8 0 0.25 0.5 0.5"}));
}

// The show is written with test::WriteShow instead of the builder, which lets the test put
// arbitrary text into the field.
TEST_F(ShowMotionTest, AStoredMoveThatCannotBeReadIsTheDefaultMove) {
  test::TShowSpec spec;
  spec.WithMotion = true;
  // In order: a valid move, a rectangle of size 2 where the valid one has 1, an empty value, a
  // word in place of numbers, and a number too large for a double.
  for (const char* text :
       {"0 0 1 1 0 0 1 1", "0 0 2 2 0 0 1 1", "", "自动", "1e999 0 1 1 0 0 1 1"}) {
    // Named by the count before the push, which gives p0.jpg to p4.jpg in the order of the texts;
    // the checks below rely on those numbers.
    test::TStoredFile f{std::string("p") + std::to_string(spec.Images.size()) + ".jpg", 0,
                        test::Bytes("x")};
    f.Motion = text;
    f.Width = 1;
    spec.Images.push_back(f);
  }
  const std::string show = dir.File("odd.show");
  test::WriteShow(show, spec);
  project::TProject p = pack::ProjectFromShow(show, std::nullopt);
  // The show opens as gentle although four of its five values yield no move of their own.
  EXPECT_EQ(p.Package.Motion, TMotionMode::Gentle);
  ASSERT_EQ(p.Pictures.size(), 5u);
  // The same rectangle twice is still a move of the picture's own, and is not folded into the
  // default.
  EXPECT_EQ(p.Pictures[0].Motion, (TSlideMotion{{0, 0, 1, 1}, {0, 0, 1, 1}}));
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(p.Pictures[i].Motion, std::nullopt) << i;
  EXPECT_NE(Info(show).find("motion:      gentle (1 picture with a move of its own)"),
            std::string::npos);
  // verify passes the show and names the values that are not a move ("" and the
  // default move's "auto" are).
  auto r = test::RunPack({"verify", show});
  // Values that cannot be read are reported in the output but do not change the status.
  EXPECT_EQ(r.Status, 0) << r.Out;
  // These hold "0 0 2 2 0 0 1 1", the word and 1e999. The empty value of p2.jpg counts as the
  // default and must not be named.
  for (const char* name : {"p1.jpg", "p3.jpg", "p4.jpg"})
    EXPECT_NE(r.Out.find(std::string("(") + name + ") holds no move that can be read"),
              std::string::npos)
        << name << r.Out;
  EXPECT_EQ(r.Out.find("(p2.jpg)"), std::string::npos) << r.Out;
}

}  // namespace
}  // namespace qv
