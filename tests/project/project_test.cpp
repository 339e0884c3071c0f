// The show project: adding files and folders with their stored names, ordering and
// sorting, the project file's paths and round trip, its errors, and validation.
#include "project/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/settings_json.h"
#include "support/db_fixture.h"

namespace qv::project {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reduces a list to its stored names so that one expectation checks content and order together,
// and a failure prints both lists.
std::vector<std::string> Names(const std::vector<TItem>& items) {
  std::vector<std::string> out;
  for (const auto& it : items) out.push_back(it.StoredName);
  return out;
}

// Makes items in the order given, with "/p/" before each name as the path. No files are created,
// so the order tests work on the items' fields alone.
std::vector<TItem> Named(const std::vector<std::string>& names) {
  std::vector<TItem> out;
  for (const auto& n : names) {
    TItem it;
    it.Path = "/p/" + n;
    it.StoredName = n;
    out.push_back(it);
  }
  return out;
}

// The parent folders come first because an ofstream creates a file but never a folder. The content
// is a single "x", so tests using these files depend on names and places, not on image or sound
// data.
void Touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "x";
}

// GoogleTest builds a new fixture object for each test, so the link or extra file one test adds to
// its tree does not reach the next.
class ProjectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names tell sort rules apart. Byte order would put "IMG2.jpg" before "day 1", and
    // ignoring case without reading numbers would put "img10.jpg" before "IMG2.jpg". Only an order
    // that does both gives day 1, IMG2, img10, song.
    for (const char* f : {"trip/img10.jpg", "trip/IMG2.jpg", "trip/day 1/b.png", "trip/song.MP3",
                          "single/photo.jpg"})
      Touch(dir.File(f));
  }
  test::TTempDir dir;
};

// A file inside an added folder is named from that folder down, without the folder's own name:
// adding trip gives "day 1/b.png", adding "trip/day 1" gives "b.png". A file added directly keeps
// just its file name. With keepPaths the full path becomes the name in both cases.
TEST_F(ProjectFiles, InputsGetStoredNamesFromTheFolderTheyWereAddedFrom) {
  const std::string trip = dir.File("trip"), photo = dir.File("single/photo.jpg");
  struct Case {
    std::vector<std::string> inputs;
    bool keepPaths;
    std::vector<std::string> names;
  } cases[] = {
      // Natural order inside a folder ("day 1" sorts before "IMG2"), folders walked in place.
      {{trip}, false, {"day 1/b.png", "IMG2.jpg", "img10.jpg", "song.MP3"}},
      {{trip + "/"}, false, {"day 1/b.png", "IMG2.jpg", "img10.jpg", "song.MP3"}},
      {{photo, trip + "/day 1"}, false, {"photo.jpg", "b.png"}},
      {{photo, trip + "/day 1"}, true, {photo, trip + "/day 1/b.png"}},
  };
  for (const Case& c : cases) {
    // A new list for each case, so that a message is tied to the inputs that caused it.
    std::vector<std::string> skipped;
    std::vector<TItem> items = ExpandInputs(c.inputs, c.keepPaths, skipped);
    EXPECT_EQ(Names(items), c.names) << c.inputs[0];
    EXPECT_TRUE(skipped.empty());
    // Whatever form the stored name takes, the path used to find the file must be absolute.
    for (const auto& it : items) EXPECT_TRUE(fs::path(it.Path).is_absolute()) << it.Path;
  }
  // An input that does not exist is no exception: it yields no items and one message with the path
  // and the reason.
  std::vector<std::string> skipped;
  EXPECT_TRUE(ExpandInputs({dir.File("nope")}, false, skipped).empty());
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_NE(skipped[0].find("nope: no such file or folder"), std::string::npos);
}

TEST_F(ProjectFiles, ALinkBackIntoTheFolderIsNotWalkedForever) {
  // The link inside "day 1" points back to trip, so a walk that followed it would find trip/day
  // 1/loop/day 1/loop and so on without end.
  fs::create_directory_symlink(dir.File("trip"), dir.File("trip/day 1/loop"));
  std::vector<std::string> skipped;
  std::vector<TItem> items = ExpandInputs({dir.File("trip")}, false, skipped);
  // The four real files are each listed once, and the link is reported instead of being entered.
  EXPECT_EQ(items.size(), 4u);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_NE(skipped[0].find("loop"), std::string::npos) << skipped[0];
}

TEST_F(ProjectFiles, AddingSplitsMusicInsertsAtAPlaceAndSkipsFilesAlreadyThere) {
  TProject p;
  std::vector<std::string> skipped;
  // The result counts the files added. The list is empty here, so the position -1 has no other
  // item to be placed against.
  EXPECT_EQ(AddInputs(p, {dir.File("single")}, -1, skipped), 1);
  // The count of 4 covers both lists: three pictures go in front of photo.jpg at position 0, and
  // song.MP3 goes to the music in spite of its capital extension.
  EXPECT_EQ(AddInputs(p, {dir.File("trip")}, 0, skipped), 4);
  EXPECT_EQ(Names(p.Pictures),
            (std::vector<std::string>{"day 1/b.png", "IMG2.jpg", "img10.jpg", "photo.jpg"}));
  EXPECT_EQ(Names(p.Music), (std::vector<std::string>{"song.MP3"}));
  // Again, with one new file: only that one is added, at a position past the end.
  Touch(dir.File("trip/new.jpg"));
  // The inputs name six files, five under trip and photo.jpg, and five of them are in the project
  // already. Those are passed over without a message, which is why skipped is still empty below.
  EXPECT_EQ(AddInputs(p, {dir.File("trip"), dir.File("single/photo.jpg")}, 99, skipped), 1);
  EXPECT_EQ(p.Pictures.back().StoredName, "new.jpg");
  EXPECT_TRUE(skipped.empty());
}

TEST(ProjectOrder, MoveItems) {
  struct Case {
    std::vector<int> rows;
    // Counted in the list as it stood before the move. The block lands after the unmoved items
    // that were ahead of this position: for rows 1 and 3 before 3, a and c stay ahead, so b and d
    // follow them and the result is "acbde".
    int before;
    std::string expected;
  } cases[] = {
      {{0}, 5, "bcdea"},            // to the end
      {{4}, 0, "eabcd"},            // to the front
      {{3, 1}, 0, "bdace"},         // any order in, present order out
      {{1, 3}, 3, "acbde"},         // before an item of the moved block
      {{1, 2}, 2, "abcde"},         // onto itself
      {{0, 0, 9, -1}, 3, "bcade"},  // duplicates and positions out of range ignored
      {{}, 2, "abcde"},
      {{2}, 99, "abdec"},  // past the end: at the end
      {{2}, -3, "cabde"},  // before the start: at the front
  };
  for (const Case& c : cases) {
    std::vector<TItem> items = Named({"a", "b", "c", "d", "e"});
    MoveItems(items, c.rows, c.before);
    // The names are single letters, so the joined string shows the whole order at a glance.
    std::string got;
    for (const auto& it : items) got += it.StoredName;
    EXPECT_EQ(got, c.expected) << "before " << c.before;
  }
}

// All rows refer to the list as it was at the call. For {3, 1, 3}, taking out b first would shift
// d to position 2, and obeying the second 3 after d has gone would remove e; the expected "ace"
// rules out both.
TEST(ProjectOrder, RemoveItems) {
  struct Case {
    std::vector<int> rows;
    std::string expected;
  } cases[] = {
      {{0, 4}, "bcd"}, {{3, 1, 3}, "ace"}, {{-1, 5}, "abcde"}, {{}, "abcde"}, {{0, 1, 2, 3, 4}, ""},
  };
  for (const Case& c : cases) {
    std::vector<TItem> items = Named({"a", "b", "c", "d", "e"});
    RemoveItems(items, c.rows);
    std::string got;
    for (const auto& it : items) got += it.StoredName;
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ProjectOrder, SortByNameOrDateStablyAndReversed) {
  std::vector<TItem> items = Named({"img10.jpg", "IMG2.jpg", "b/x.jpg", "img1.jpg"});
  // Dates: taken where known, else the file's date; two equal dates keep their order.
  items[0].TakenDateTime = 3;
  // This item has no date taken, so its file date 1 counts and puts it first by date.
  items[1].FileDateTime = 1;
  // The date taken, 2, wins over the file date 9 set next; by the file date this item would come
  // last.
  items[2].TakenDateTime = 2;
  items[2].FileDateTime = 9;
  // Equals the 2 of "b/x.jpg", so this pair shows what happens to ties.
  items[3].FileDateTime = 2;
  struct Case {
    TSort by;
    // Reversing turns the comparison round, not the finished list: "b/x.jpg" still precedes
    // "img1.jpg" in the reversed date order, because equal dates keep the order they came in.
    bool reversed;
    std::vector<std::string> expected;
  } cases[] = {
      {TSort::ByName, false, {"b/x.jpg", "img1.jpg", "IMG2.jpg", "img10.jpg"}},
      {TSort::ByName, true, {"img10.jpg", "IMG2.jpg", "img1.jpg", "b/x.jpg"}},
      {TSort::ByDateTaken, false, {"IMG2.jpg", "b/x.jpg", "img1.jpg", "img10.jpg"}},
      {TSort::ByDateTaken, true, {"img10.jpg", "b/x.jpg", "img1.jpg", "IMG2.jpg"}},
  };
  for (const Case& c : cases) {
    // Each case sorts a copy, since the starting order decides how ties come out.
    std::vector<TItem> sorted = items;
    SortItems(sorted, c.by, c.reversed);
    EXPECT_EQ(Names(sorted), c.expected) << int(c.by) << c.reversed;
  }
}

// A path is written relative when it needs at most two steps up from the project's folder,
// /home/ann/shows/trip. Pictures in /home/ann take "../../"; /home/bob would need "../../../" and
// stays absolute. Short relative paths let a project and its pictures move together.
TEST(ProjectFile, PathsAreRelativeNearTheProjectAndAbsoluteFarFromIt) {
  const std::string project = "/home/ann/shows/trip/trip.qvproj";
  struct Case {
    std::string path, written;
  } cases[] = {
      {"/home/ann/shows/trip/a.jpg", "a.jpg"},
      {"/home/ann/shows/trip/day 1/b.jpg", "day 1/b.jpg"},
      {"/home/ann/shows/photos/a.jpg", "../photos/a.jpg"},
      {"/home/ann/Pictures/a.jpg", "../../Pictures/a.jpg"},
      {"/home/bob/a.jpg", "/home/bob/a.jpg"},    // three levels up
      {"/media/usb/a.jpg", "/media/usb/a.jpg"},  // only the root in common
  };
  for (const Case& c : cases) {
    TProject p;
    TItem it;
    it.Path = c.path;
    it.StoredName = "a.jpg";
    p.Pictures = {it};
    // The thumbnail follows the same rule as the pictures, so each case checks both.
    p.Package.Thumbnail = c.path;
    auto j = ToJson(p, project);
    EXPECT_EQ(j["pictures"][0]["path"], c.written);
    EXPECT_EQ(j["package"]["thumbnail"], c.written);
    // Going through dump and parse checks the text form, and the same project name is needed to
    // turn the relative path back into the absolute one.
    TProject back = FromJson(json::parse(j.dump()), project);
    EXPECT_EQ(back.Pictures[0].Path, c.path);
    EXPECT_EQ(back.Package.Thumbnail, c.path);
  }
  // A project file named relative to the working folder works from there.
  TProject p;
  TItem it;
  // "p.qvproj" has no folder part, so it has to be resolved against the working folder before a
  // relative path can be worked out from it.
  it.Path = (fs::current_path() / "photos/a.jpg").string();
  it.StoredName = "a.jpg";
  p.Pictures = {it};
  EXPECT_EQ(ToJson(p, "p.qvproj")["pictures"][0]["path"], "photos/a.jpg");
}

// Compares the six members listed, in list order. Others, such as TakenDateTime and FileDateTime,
// are left out, so a difference there does not count. The size check comes first because the loop
// indexes both lists by the length of a.
bool SameItems(const std::vector<TItem>& a, const std::vector<TItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Path != b[i].Path || a[i].Show != b[i].Show || a[i].Record != b[i].Record ||
        a[i].Sha256 != b[i].Sha256 || a[i].StoredName != b[i].StoredName ||
        a[i].Motion != b[i].Motion)
      return false;
  return true;
}

TEST(ProjectFile, RoundTripsThroughTheFile) {
  test::TTempDir dir;
  const std::string file = dir.File("my show.qvproj");
  // An item read from disk: it has a Path and leaves Show empty.
  auto item = [&](const std::string& path, const std::string& name) {
    TItem it;
    it.Path = dir.File(path);
    it.StoredName = name;
    return it;
  };
  // An item taken from an existing show: it is found by Show and Record and has no Path. The two
  // kinds exclude each other, as reading an item with both is an error.
  auto fromShow = [&](int record, const std::string& name, const std::string& sha) {
    TItem it;
    it.Show = "/srv/old shows/old.show";
    it.Record = record;
    it.StoredName = name;
    it.Sha256 = sha;
    return it;
  };
  // The first project is left as constructed, so an empty one has to survive the trip too.
  std::vector<TProject> projects(5);
  projects[1].Pictures = {item("a.jpg", "a.jpg"), item("day 1/b.jpg", "day 1/b.jpg")};
  projects[1].Music = {item("m/song.mp3", "song.mp3")};
  projects[2].Settings.SS_Caption = "我的相册";
  // Zero is a real value here and must not come back as a default, as if it had been left out; the
  // same goes for Mode 0 in the next project.
  projects[2].Settings.SS_DelayTime = 0;
  projects[2].Settings.SS_TextStyle.Include(fsBold);
  projects[2].Package = {true, true, "Twofish", 3, dir.File("cover.png")};
  // Covers record 0, an empty hash, and a file c.jpg stored as "renamed.jpg", a name that could
  // not be worked out again from its path.
  projects[2].Pictures = {fromShow(0, "x/1.jpg", "ab12"), item("c.jpg", "renamed.jpg"),
                          fromShow(7, "2.jpg", "")};
  projects[3].Package.Encrypted = true;
  projects[3].Package.Thin = true;
  projects[3].Package.Cipher = "Gost";
  projects[3].Package.Mode = 0;
  projects[3].Music = {fromShow(1, "t.wma", "ff")};
  // Slides that move: a picture with a move of its own, one from a show, one without.
  projects[4].Package.Motion = TMotionMode::Gentle;
  projects[4].Pictures = {item("a.jpg", "a.jpg"), fromShow(2, "b.jpg", "cd"),
                          item("c.jpg", "c.jpg")};
  // Start and then End, each as X, Y, W, H in fractions of the picture; the file holds the eight
  // numbers in that order as one string.
  projects[4].Pictures[0].Motion = TSlideMotion{{0, 0, 1, 1}, {0.25, 0.25, 0.5, 0.5}};
  // Values such as 0.1 have no exact binary form, so the text must carry enough digits to read
  // back as the same double. The unequal sides of the end rectangle are kept as well.
  projects[4].Pictures[1].Motion = TSlideMotion{{0.1, 0.2, 0.3, 0.4}, {0, 0, 1, 0.75}};
  for (size_t i = 0; i < projects.size(); ++i) {
    SCOPED_TRACE(i);
    Save(projects[i], file);
    TProject back = Load(file);
    EXPECT_EQ(back.Settings, projects[i].Settings);
    EXPECT_EQ(back.Package, projects[i].Package);
    EXPECT_TRUE(SameItems(back.Pictures, projects[i].Pictures));
    EXPECT_TRUE(SameItems(back.Music, projects[i].Music));
    // Still shows write no motion at all, so their files read as they always did.
    json saved = json::parse(std::ifstream(file));
    EXPECT_EQ(saved["package"].contains("motion"), i == 4);
    if (i == 4) {
      EXPECT_EQ(saved["package"]["motion"], "gentle");
      EXPECT_EQ(saved["pictures"][0]["motion"], "0 0 1 1 0.25 0.25 0.5 0.5");
      EXPECT_FALSE(saved["pictures"][2].contains("motion"));
    }
  }
  // The save replaced the file each time and left nothing beside it.
  int files = 0;
  // Adds 1 for each regular file. The pictures named above were never created, so a leftover from
  // saving would make the count 2.
  for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // The settings are the object dump prints; the password is never written.
  std::ifstream in(file);
  json j = json::parse(in);
  EXPECT_EQ(j["settings"], json::parse(SettingsToJson(projects[3].Settings).dump()));
  EXPECT_FALSE(j["package"].contains("password"));
}

TEST(ProjectFile, ShortFormsAndMissingMembersTakeDefaults) {
  // The member "ss_delaytime" still sets SS_DelayTime, so case does not matter, and a bare string
  // stands for a picture with only a path.
  json j = json::parse(R"({"settings": {"SS_Caption": "Hi", "ss_delaytime": 3},
                           "pictures": ["photos/a.jpg", {"path": "b.jpg"}]})");
  TProject p = FromJson(j, "/w/p.qvproj");
  // Starts from the defaults and changes the two named settings, so the comparison also proves
  // that every setting left out took its default.
  TSSExeSettings want = DefaultShowSettings();
  want.SS_Caption = "Hi";
  want.SS_DelayTime = 3;
  EXPECT_EQ(p.Settings, want);
  EXPECT_EQ(p.Package, TPackageOptions{});
  // Without a "name" the stored name is the file name alone: "photos/a.jpg" gives "a.jpg".
  EXPECT_EQ(Names(p.Pictures), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(p.Pictures[1].Motion, std::nullopt);
  // "off" is the absent motion; "auto" the absent move.
  TProject q = FromJson(json::parse(R"({"package": {"motion": "off"},
                                        "pictures": [{"path": "a.jpg", "motion": "auto"}]})"),
                        "/w/p.qvproj");
  EXPECT_EQ(q.Package, TPackageOptions{});
  EXPECT_EQ(q.Pictures[0].Motion, std::nullopt);
  EXPECT_EQ(p.Pictures[0].Path, "/w/photos/a.jpg");
  EXPECT_TRUE(p.Music.empty());
}

TEST(ProjectFile, ErrorsNameTheFileAndWhatIsWrong) {
  // Messages count items from 1, so the faulty second entry of a list is "picture 2". Each case
  // has one fault and expects only a telling piece of the message.
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"([])", "a project file holds a JSON object"},
      {R"({"settings": {"SS_Nope": 1}})", "SS_Nope"},
      {R"({"settings": {"SS_DelayTime": "x"}})", "SS_DelayTime"},
      {R"({"settings": []})", "\"settings\" must be an object"},
      {R"({"package": {"cipher": "AES"}})", "\"cipher\" must be"},
      {R"({"package": {"mode": 5}})", "\"mode\" must be a whole number from 0 to 4"},
      {R"({"package": {"encrypted": "yes"}})", "\"encrypted\" must be true or false"},
      {R"({"pictures": {}})", "\"pictures\" must be a list"},
      {R"({"pictures": ["a.jpg", {"name": "x"}]})", "picture 2 has neither"},
      {R"({"music": [{"show": "s", "name": "x"}]})", "track 1 needs a \"record\""},
      {R"({"music": [{"show": "s", "record": 1}]})", "track 1 needs a \"name\""},
      {R"({"pictures": [{"path": "a", "show": "s"}]})", "both"},
      {R"({"pictures": [{"path": 3}]})", "\"path\" must be text"},
      {R"({"pictures": [""]})", "empty path"},
      {R"({"package": {"motion": "wild"}})", "\"motion\" must be \"gentle\" or \"off\""},
      {R"({"package": {"motion": true}})", "\"motion\" must be \"gentle\" or \"off\""},
      {R"({"pictures": [{"path": "a", "motion": "0 0 2 2 0 0 1 1"}]})", "picture 1: \"motion\""},
      {R"({"pictures": [{"path": "a", "motion": 1}]})", "\"motion\" must be text"},
  };
  for (const Case& c : cases) {
    try {
      FromJson(json::parse(c.json), "/w/trip.qvproj");
      // Reached only when FromJson accepts the faulty input; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << c.json;
    } catch (const EProjectError& e) {
      std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with the file's name.
      EXPECT_EQ(what.rfind("/w/trip.qvproj: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  test::TTempDir dir;
  std::ofstream(dir.File("bad.qvproj")) << "{not json";
  // The JSON library throws its own exception type for broken text; Load must turn it into
  // EProjectError, so callers have one type to catch.
  EXPECT_THROW(Load(dir.File("bad.qvproj")), EProjectError);
  EXPECT_THROW(Load(dir.File("missing.qvproj")), EProjectError);
  // Saving where no file can be made fails with the reason and the file's name.
  try {
    // Save does not create missing folders.
    Save(TProject{}, dir.File("no/such/folder/p.qvproj"));
    ADD_FAILURE();
  } catch (const EProjectError& e) {
    EXPECT_NE(std::string(e.what()).find("p.qvproj: No such file or directory"), std::string::npos)
        << e.what();
  }
}

TEST(ProjectCheck, ValidateSaysWhatStopsTheShow) {
  test::TTempDir dir;
  // Both files exist, so a case fails only for the rule it is about; gone.jpg is never made.
  Touch(dir.File("a.jpg"));
  Touch(dir.File("b.jpg"));
  auto item = [&](const std::string& file, const std::string& name) {
    TItem it;
    it.Path = dir.File(file);
    it.StoredName = name;
    return it;
  };
  struct Case {
    std::vector<TItem> pictures;
    std::vector<std::string> says;  // one piece of each sentence expected
  } cases[] = {
      {{}, {"no pictures and no music"}},
      {{item("a.jpg", "a.jpg"), item("b.jpg", "b.jpg")}, {}},
      {{item("a.jpg", "smile\xF0\x9F\x98\x80.jpg")}, {"a.jpg: the name"}},
      {{item("a.jpg", std::string(256, 'x'))}, {"longer than the 255 bytes"}},
      {{item("a.jpg", std::string(127, '\xE5'))}, {"cannot store"}},  // not UTF-8
      {{item("a.jpg", "same.jpg"), item("b.jpg", "same.jpg")}, {"Two pictures have the same name"}},
      {{item("gone.jpg", "gone.jpg")}, {"gone.jpg: the file is missing"}},
  };
  for (const Case& c : cases) {
    TProject p;
    p.Pictures = c.pictures;
    std::vector<std::string> problems = Validate(p);
    // Must stop the test on a mismatch, because the loop below uses the index of problems on
    // c.says.
    ASSERT_EQ(problems.size(), c.says.size()) << (problems.empty() ? "" : problems[0]);
    for (size_t i = 0; i < problems.size(); ++i)
      EXPECT_NE(problems[i].find(c.says[i]), std::string::npos) << problems[i];
  }
  // The same name in the pictures and the music is fine: they are different tables.
  TProject p;
  // Two pictures sharing a name are refused above, so this pins the check to one list at a time. A
  // track whose file is called b.jpg raises no complaint either.
  p.Pictures = {item("a.jpg", "x")};
  p.Music = {item("b.jpg", "x")};
  EXPECT_TRUE(Validate(p).empty());
}

}  // namespace
}  // namespace qv::project
