// The maker's picture grid model: what a cell says, why a file is marked, moves by the
// model's own drop, removal, and that thumbnails arrive from the workers.
#include "maker/picture_model.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/stored_image.h"
#include "support/db_fixture.h"
#include "support/show_fixture.h"

namespace qv::maker {
namespace {

namespace fs = std::filesystem;
const std::string kData = QV_TEST_DATA;

// The model is built on the fixture's own project, so the tests look in project.Pictures and
// project.Music to see what a call did. A test that writes to project.Pictures itself calls
// Reset() afterwards, so that the model catches up.
class PictureModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.File("in");
    // Makes both levels at once, and has to run first because copy_file does not create missing
    // folders.
    fs::create_directories(in + "/day2");
    fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/a1.jpg");
    fs::copy_file(kData + "/pictures/png_rgba_basn6a08.png", in + "/a2.png");
    fs::copy_file(kData + "/pictures/samsung_gt-i9000_orient6.jpg", in + "/day2/b.jpg");
    fs::copy_file(kData + "/pictures/emf_drawing.emf", in + "/c.emf");
    fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/song.mp3");
    TPictureSource::TOptions o;
    o.ThumbnailWithin = kThumbSize;
    source = std::make_unique<TPictureSource>(o);
    model = std::make_unique<TPictureModel>(project, *source);
  }
  QString Text(int row) const { return model->data(model->index(row), Qt::DisplayRole).toString(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& it : project.Pictures) n.push_back(it.StoredName);
    return n;
  }
  // Asks for every thumbnail, as a view showing them all would, and waits for them.
  void DecodeAll() {
    // The returned values are dropped: asking for the decoration is what matters here, and
    // WaitThumbnails() only makes sense once the requests are out.
    for (int r = 0; r < model->rowCount(); ++r) model->data(model->index(r), Qt::DecorationRole);
    model->WaitThumbnails();
  }

  // Members are destroyed in reverse order, which matters here: the model goes first, then the
  // source and the project it was constructed with, and the temporary folder last.
  test::TTempDir dir;
  std::string in;
  project::TProject project;
  std::unique_ptr<TPictureSource> source;
  std::unique_ptr<TPictureModel> model;
};

TEST_F(PictureModelTest, AddingAFolderFillsTheCellsAndSendsMusicToTheMusic) {
  // Both spies have to exist before AddPaths() runs, since a spy counts only the signals sent
  // after it was made.
  QSignalSpy edited(model.get(), &TPictureModel::Edited);
  QSignalSpy music(model.get(), &TPictureModel::MusicAdded);
  std::vector<std::string> skipped;
  // The result counts the music too: four pictures, one of them in the subfolder, and one song
  // make 5.
  EXPECT_EQ(model->AddPaths({QString::fromStdString(in)}, -1, skipped), 5);
  // Named relative to the folder they were added from, in natural order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"a1.jpg", "a2.png", "c.emf", "day2/b.jpg"}));
  ASSERT_EQ(project.Music.size(), 1u);
  EXPECT_EQ(project.Music[0].StoredName, "song.mp3");
  EXPECT_EQ(music.count(), 1);
  // One signal for the whole folder, not one for each file.
  EXPECT_EQ(edited.count(), 1);
  // The cell: stored name and size.
  EXPECT_EQ(Text(0), "a1.jpg\n63.5 KB");
  EXPECT_EQ(Text(1), "a2.png\n184 bytes");
  // Added once only.
  EXPECT_EQ(model->AddPaths({QString::fromStdString(in + "/a1.jpg")}, -1, skipped), 0);
  EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(PictureModelTest, ThumbnailsArriveAndFilesThePlayerCannotShowAreMarked) {
  std::vector<std::string> skipped;
  // The content is the same valid PNG as a2.png, so only the name can be the cause of the mark
  // expected below.
  fs::copy_file(kData + "/pictures/png_rgba_basn6a08.png",
                in + "/\xF0\x9F\x98\x80.png");  // U+1F600
  model->AddPaths({QString::fromStdString(in)}, -1, skipped);
  // The temporary stream closes at the end of this statement, so the file is complete when
  // AddPaths() looks at it. It has to exist while it is added and vanish afterwards, which leaves
  // an item with no file behind it.
  std::ofstream(in + "/gone.jpg") << "x";
  model->AddPaths({QString::fromStdString(in + "/gone.jpg")}, -1, skipped);
  fs::remove(in + "/gone.jpg");
  model->Reset();  // looks at the files again
  DecodeAll();
  struct Case {
    std::string name;
    std::string reason;  // a part of the reason; "" none
  } cases[] = {
      {"a1.jpg", ""},
      {"c.emf", "cannot show"},
      {"\xF0\x9F\x98\x80.png", "cannot store"},
      {"gone.jpg", "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int row = -1;
    // Rows are looked up by stored name, so the cases do not depend on where each file landed in
    // the list.
    for (int r = 0; r < model->rowCount(); ++r)
      if (project.Pictures[size_t(r)].StoredName == c.name) row = r;
    // Stops the test before a row of -1 could be used as an index into project.Pictures.
    ASSERT_GE(row, 0);
    const QModelIndex i = model->index(row);
    const QString tip = model->data(i, Qt::ToolTipRole).toString();
    if (c.reason.empty()) {
      EXPECT_TRUE(project.Pictures[size_t(row)].Problem.empty());
      EXPECT_FALSE(model->Thumbnail(row).isNull());
      EXPECT_LE(model->Thumbnail(row).width(), 160);
      // An invalid value leaves the text colour to the view, so an unmarked picture looks like
      // ordinary text.
      EXPECT_FALSE(model->data(i, Qt::ForegroundRole).isValid());
    } else {
      EXPECT_NE(project.Pictures[size_t(row)].Problem.find(c.reason), std::string::npos)
          << project.Pictures[size_t(row)].Problem;
      EXPECT_TRUE(tip.contains(QString::fromStdString(c.reason))) << tip.toStdString();
      EXPECT_EQ(model->data(i, Qt::ForegroundRole).value<QColor>(), QColor(200, 30, 30));
    }
  }
  // The decoder filled the date taken of the camera photo.
  EXPECT_GT(project.Pictures[0].TakenDateTime, 0);
}

TEST_F(PictureModelTest, DroppedRowsMoveAndDroppedFilesAreAdded) {
  std::vector<std::string> skipped;
  // Each file is named on its own here, so the one from the subfolder is stored as "b.jpg" and not
  // as "day2/b.jpg", as it is when the whole folder is added.
  model->AddPaths(
      {QString::fromStdString(in + "/a1.jpg"), QString::fromStdString(in + "/a2.png"),
       QString::fromStdString(in + "/c.emf"), QString::fromStdString(in + "/day2/b.jpg")},
      -1, skipped);
  const std::vector<project::TItem> start = project.Pictures;
  struct Case {
    std::vector<int> rows;
    // Counted in the list as it was before the move. With rows 0 and 2 dropped at 2, only a2.png
    // stays in front, so the pair lands at 1 and 2. A drop at -1 goes to the end, and rows dragged
    // as 3, 1 still land in list order: a2.png, then b.jpg.
    int dropRow;
    std::vector<std::string> after;
    int firstPlaced;
  } cases[] = {
      {{0}, 4, {"a2.png", "c.emf", "b.jpg", "a1.jpg"}, 3},
      {{3}, 0, {"b.jpg", "a1.jpg", "a2.png", "c.emf"}, 0},
      {{0, 2}, 2, {"a2.png", "a1.jpg", "c.emf", "b.jpg"}, 1},
      {{3, 1}, -1, {"a1.jpg", "c.emf", "a2.png", "b.jpg"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropRow);
    // The list is replaced behind the model's back, so Reset() comes before any index is made:
    // indexes from before a reset are no longer valid.
    project.Pictures = start;
    model->Reset();
    QModelIndexList dragged;
    for (int r : c.rows) dragged << model->index(r);
    // mimeData() hands over a new object that the caller has to delete.
    std::unique_ptr<QMimeData> data(model->mimeData(dragged));
    QSignalSpy placed(model.get(), &TPictureModel::RowsPlaced);
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::MoveAction, c.dropRow, 0, QModelIndex()));
    EXPECT_EQ(Names(), c.after);
    ASSERT_EQ(placed.count(), 1);
    EXPECT_EQ(placed.at(0).at(0).toInt(), c.firstPlaced);
    EXPECT_EQ(placed.at(0).at(1).toInt(), int(c.rows.size()));
  }

  // Files from the file manager: at the drop position; music to the music list.
  QMimeData files;
  files.setUrls(
      {QUrl::fromLocalFile(QString::fromStdString(kData + "/pictures/gif_still_hopper.gif")),
       QUrl::fromLocalFile(QString::fromStdString(in + "/song.mp3"))});
  // The last case left a1, c, a2, b, so the drop at 1 puts the GIF between a1 and c and makes five
  // rows.
  EXPECT_TRUE(model->dropMimeData(&files, Qt::CopyAction, 1, 0, QModelIndex()));
  EXPECT_EQ(project.Pictures[1].StoredName, "gif_still_hopper.gif");
  // No music was added earlier in this test, so this one track comes from the drop.
  ASSERT_EQ(project.Music.size(), 1u);

  // Delete: removeRows takes the rows out of the project.
  EXPECT_TRUE(model->removeRows(0, 2));
  // Five rows less a1.jpg and the GIF leave three, with c.emf first.
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_NE(Names()[0], "gif_still_hopper.gif");
}

TEST_F(PictureModelTest, SortsByNameByDateTakenAndReversed) {
  std::vector<std::string> skipped;
  // fujifilm (2002) and canon ixus (2001) carry dates taken; the PNG has none.
  fs::copy_file(kData + "/pictures/fujifilm_finepix_s2pro_iso0.jpg", in + "/z.jpg");
  // Added in the opposite of name order, so that sorting by name has something to change.
  model->AddPaths({QString::fromStdString(in + "/z.jpg"), QString::fromStdString(in + "/a1.jpg")},
                  -1, skipped);
  model->Sort(project::TSort::ByName, false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a1.jpg", "z.jpg"}));
  model->Reverse();
  EXPECT_EQ(Names(), (std::vector<std::string>{"z.jpg", "a1.jpg"}));
  // Reversing left the 2002 photo in front of the 2001 one, so this sort has to swap them.
  model->Sort(project::TSort::ByDateTaken, false);
  // Without this check two missing dates could pass the comparison below. DecodeAll() is not
  // called in this test, so the dates must be known by the time Sort() returns.
  ASSERT_GT(project.Pictures[0].TakenDateTime, 0);
  EXPECT_LE(project.Pictures[0].TakenDateTime, project.Pictures[1].TakenDateTime);
}

// Pictures taken from another show are read through the same source, checked against
// the digest each item remembers: a record that changed, or that the show no longer
// has, is marked with the reason.
TEST_F(PictureModelTest, RecordsOfOtherShowsAreCheckedAgainstTheirDigests) {
  test::TShowSpec contents;
  const TBytes photo = test::ReadFileBytes(kData + "/pictures/canon_ixus_v3.jpg");
  // Both records hold the same bytes, so the first two items differ in outcome only through the
  // digest each one remembers.
  contents.Images = {{"kept.jpg", 0, photo}, {"changed.jpg", 0, photo}};
  const std::string show = dir.File("old.exe");
  test::WriteShow(show, contents);
  // Such an item has no file path of its own: it is found by the show's path and the record's
  // number.
  auto item = [&](const char* name, int32_t record, std::string sha256) {
    project::TItem it;
    it.Show = show;
    it.Record = record;
    it.StoredName = name;
    it.Sha256 = std::move(sha256);
    return it;
  };
  // One item for each outcome: the photo's real digest, a digest of the right length that does not
  // match, and record 7 of a show that has only records 0 and 1.
  project.Pictures = {item("kept.jpg", 0, Sha256Hex(photo)),
                      item("changed.jpg", 1, std::string(64, '0')), item("gone.jpg", 7, "")};
  model->Reset();
  DecodeAll();
  EXPECT_TRUE(project.Pictures[0].Problem.empty()) << project.Pictures[0].Problem;
  EXPECT_FALSE(model->Thumbnail(0).isNull());
  // The item was made without a size, so this number was filled in from the record.
  EXPECT_EQ(project.Pictures[0].Size, int64_t(photo.size()));
  EXPECT_NE(project.Pictures[1].Problem.find("not the same as when it was added"),
            std::string::npos)
      << project.Pictures[1].Problem;
  EXPECT_NE(project.Pictures[2].Problem.find("cannot be read"), std::string::npos)
      << project.Pictures[2].Problem;
}

}  // namespace
}  // namespace qv::maker
