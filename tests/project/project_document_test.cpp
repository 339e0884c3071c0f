// The maker's project document: its file, its unsaved changes and its shows'
// passwords through new, open, save and a show opened as a project; a failed open or
// save leaves it as it was.
#include "project/project_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/db_fixture.h"

namespace qv::project {
namespace {

TItem Picture(const std::string& path) {
  TItem it;
  it.Path = path;
  it.StoredName = std::filesystem::path(path).filename().string();
  return it;
}

TEST(ProjectDocument, KeepsFileChangesAndPasswordsThroughItsLife) {
  test::TTempDir dir;
  TProjectDocument doc;
  TProject& project = doc.Project();  // views keep this reference throughout
  EXPECT_EQ(doc.Title("Untitled"), "Untitled");
  EXPECT_FALSE(doc.Modified());

  // A show opened as a project: no file, changed, the show's password kept.
  TProject fromShow;
  fromShow.Pictures = {Picture(dir.File("a.jpg"))};
  doc.OpenFromShow(fromShow, dir.File("trip.show"), std::string("open-sesame"));
  EXPECT_EQ(&doc.Project(), &project);
  EXPECT_EQ(project.Pictures.size(), 1u);
  EXPECT_TRUE(doc.File().empty());
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.OpenedShowPassword(), std::optional<std::string>("open-sesame"));
  EXPECT_EQ(doc.ShowPasswords().at(dir.File("trip.show")), "open-sesame");

  // Saved under a name without extension: ".qvproj" added; the window's settings taken.
  TProject current = project;
  current.Settings.SS_DelayTime = 9;
  const std::string saved = doc.SaveAs(current, dir.File("trip"));
  EXPECT_EQ(saved, dir.File("trip.qvproj"));
  EXPECT_EQ(doc.File(), saved);
  EXPECT_EQ(doc.Title("Untitled"), "trip");
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(project.Settings.SS_DelayTime, 9);
  EXPECT_TRUE(std::filesystem::exists(saved));

  // A save that fails (no such folder) and an open that fails leave everything.
  doc.SetModified(true);
  EXPECT_ANY_THROW(doc.SaveAs(current, dir.File("no/such/folder/x.qvproj")));
  std::ofstream(dir.File("bad.qvproj")) << "{\"pictures\": 7}";
  EXPECT_ANY_THROW(doc.Open(dir.File("bad.qvproj")));
  EXPECT_EQ(doc.File(), saved);
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(project.Pictures.size(), 1u);
  EXPECT_TRUE(doc.OpenedShowPassword());

  // Opened from its file: as saved, no changes, no passwords.
  doc.Open(saved);
  EXPECT_EQ(&doc.Project(), &project);
  EXPECT_EQ(project.Settings.SS_DelayTime, 9);
  EXPECT_EQ(project.Pictures.size(), 1u);
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.OpenedShowPassword());
  EXPECT_TRUE(doc.ShowPasswords().empty());

  doc.New();
  EXPECT_TRUE(project.Pictures.empty());
  EXPECT_TRUE(doc.File().empty());
  EXPECT_FALSE(doc.Modified());
}

}  // namespace
}  // namespace qv::project
