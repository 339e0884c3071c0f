// The maker's music list: rows that follow the project's music items one change at a
// time (the view keeps its selection and scroll position), and the sizes of files.
#include "maker/music_list_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/db_fixture.h"

namespace qv::maker {
namespace {

project::TItem Track(const std::string& path, const std::string& name) {
  project::TItem it;
  it.Path = path;
  it.StoredName = name;
  return it;
}

std::vector<std::string> Names(const TMusicListModel& m) {
  std::vector<std::string> names;
  for (int i = 0; i < m.rowCount(); ++i)
    names.push_back(m.index(i, TMusicListModel::ColName).data().toString().toStdString());
  return names;
}

TEST(MusicListModel, RowsFollowEachChangeWithoutRebuildingTheList) {
  test::TTempDir dir;
  test::WriteFileBytes(dir.File("a.mp3"), std::vector<uint8_t>(2048, 1));
  project::TProject project;
  project.Music = {Track(dir.File("a.mp3"), "a.mp3"), Track(dir.File("gone.mp3"), "b.mp3")};
  TMusicListModel model(project);
  model.ReadDurations = false;
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

  EXPECT_EQ(Names(model), (std::vector<std::string>{"a.mp3", "b.mp3"}));
  EXPECT_EQ(model.columnCount(), 3);
  // A file's size is read once; a missing file's stays unknown; lengths are unknown
  // until read.
  EXPECT_EQ(project.Music[0].Size, 2048);
  EXPECT_EQ(project.Music[1].Size, -1);
  EXPECT_EQ(model.index(0, TMusicListModel::ColDuration).data().toString(), "—");
  EXPECT_EQ(model.DurationMs(0), -1);

  project.Music.push_back(Track(dir.File("c.mp3"), "c.mp3"));
  project.Music.push_back(Track(dir.File("d.mp3"), "d.mp3"));
  model.ItemsAppended();
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 2);
  EXPECT_EQ(inserted[0][2].toInt(), 3);

  struct {
    int row, delta;
    bool moves;
    std::vector<std::string> after;
  } steps[] = {
      {0, +1, true, {"b.mp3", "a.mp3", "c.mp3", "d.mp3"}},
      {3, +1, false, {"b.mp3", "a.mp3", "c.mp3", "d.mp3"}},  // the last stays last
      {3, -1, true, {"b.mp3", "a.mp3", "d.mp3", "c.mp3"}},
      {0, -1, false, {"b.mp3", "a.mp3", "d.mp3", "c.mp3"}},
      {-1, +1, false, {"b.mp3", "a.mp3", "d.mp3", "c.mp3"}},  // no current row
  };
  int moves = 0;
  for (const auto& st : steps) {
    SCOPED_TRACE(std::to_string(st.row) + " by " + std::to_string(st.delta));
    EXPECT_EQ(model.Move(st.row, st.delta), st.moves);
    moves += st.moves;
    EXPECT_EQ(Names(model), st.after);
    EXPECT_EQ(project.Music[0].StoredName, st.after[0]);  // the project itself moved
  }
  EXPECT_EQ(moved.count(), moves);

  model.Remove({3, 0, 0, 9});
  EXPECT_EQ(Names(model), (std::vector<std::string>{"a.mp3", "d.mp3"}));
  EXPECT_EQ(project.Music.size(), 2u);
  EXPECT_EQ(removed.count(), 2);
  EXPECT_EQ(resets.count(), 0);

  // Another project's music replaces the list as a whole.
  project.Music = {Track(dir.File("a.mp3"), "x.mp3")};
  model.Reset();
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"x.mp3"}));
}

}  // namespace
}  // namespace qv::maker
