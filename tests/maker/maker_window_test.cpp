// The maker's window driven through its own functions, with the dialogs answered by
// the seams: projects opened and saved (title mark, unsaved state), shows made on the
// worker (and cancelled), the same show made by the window and by quorvex-pack's
// build --project, a show opened again as a project, and the question asked when no
// portable runtime is installed.
#include "maker/maker_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "compose/slide_compositor.h"
#include "faces/face_finder.h"
#include "maker/motion_dialog.h"
#include "maker/motion_preview.h"
#include "maker/music_list_model.h"
#include "maker/picture_model.h"
#include "maker/settings_panel.h"
#include "support/db_fixture.h"
#include "support/run_pack.h"
#include "tools/show_runtime.h"

namespace qv::maker {
namespace {

namespace fs = std::filesystem;
const std::string kData = QV_TEST_DATA;

class MakerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in = dir.File("in");
    fs::create_directories(in);
    fs::copy_file(kData + "/pictures/canon_ixus_v3.jpg", in + "/a.jpg");
    fs::copy_file(kData + "/pictures/png_rgba_basn6a08.png", in + "/b.png");
    fs::copy_file(kData + "/pictures/emf_drawing.emf", in + "/c.emf");
    fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/song.mp3");
    // A stand-in player: a thin show is this file with the package after it.
    player = dir.File("player");
    std::ofstream(player, std::ios::binary) << std::string(3000, '\x7f');
    w = std::make_unique<TMakerWindow>();
    w->Player = player;
    w->ForceThin = true;
    // The music list's test reads durations; the others leave Qt Multimedia asleep.
    w->MusicModel()->ReadDurations = false;
    w->ReportError = [this](const QString& title, const QString& text) {
      errors.push_back((title + ": " + text).toStdString());
    };
    w->OfferMadeShow = [this](const QString& show, const QString& text) {
      made.push_back(show.toStdString());
      madeText = text.toStdString();
    };
    w->AskUnsaved = [this] { return unsavedAnswer; };
  }
  std::string Dump(const std::string& show) {
    auto r = test::RunPack({"dump", show, "--package"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Out;
  }
  std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TTempDir dir;
  std::string in, player;
  std::unique_ptr<TMakerWindow> w;
  std::vector<std::string> errors, made;
  std::string madeText;
  QMessageBox::StandardButton unsavedAnswer = QMessageBox::Cancel;
};

TEST_F(MakerWindowTest, ProjectsOpenAndSaveWithTheUnsavedMark) {
  EXPECT_EQ(w->windowTitle(), "Untitled[*] — Quorvex Maker");
  EXPECT_FALSE(w->IsModified());
  w->AddPaths({QString::fromStdString(in)});
  EXPECT_TRUE(w->IsModified());
  EXPECT_EQ(w->Pictures()->rowCount(), 3);
  EXPECT_EQ(w->MusicModel()->rowCount(), 1);
  EXPECT_TRUE(w->StatusLabel()->text().startsWith("3 picture(s)"))
      << w->StatusLabel()->text().toStdString();

  // Unsaved changes: Cancel keeps them, Discard lets them go.
  unsavedAnswer = QMessageBox::Cancel;
  EXPECT_FALSE(w->MaybeSave());
  unsavedAnswer = QMessageBox::Discard;
  EXPECT_TRUE(w->MaybeSave());

  const std::string file = dir.File("trip.qvproj");
  ASSERT_TRUE(w->SaveProjectAs(QString::fromStdString(file)));
  EXPECT_FALSE(w->IsModified());
  EXPECT_EQ(w->windowTitle(), "trip[*] — Quorvex Maker");
  // Paths relative to the project file.
  std::ifstream f(file);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("in/a.jpg"), std::string::npos) << text;

  w->NewProject();
  EXPECT_EQ(w->Pictures()->rowCount(), 0);
  EXPECT_EQ(w->windowTitle(), "Untitled[*] — Quorvex Maker");
  ASSERT_TRUE(w->OpenProject(QString::fromStdString(file)));
  EXPECT_EQ(w->Pictures()->rowCount(), 3);
  EXPECT_EQ(w->MusicModel()->rowCount(), 1);
  EXPECT_FALSE(w->IsModified());

  // A bad file: said so, and the open project stays.
  std::ofstream(dir.File("bad.qvproj")) << "{\"pictures\": 7}";
  EXPECT_FALSE(w->OpenProject(QString::fromStdString(dir.File("bad.qvproj"))));
  EXPECT_FALSE(w->OpenProject(QString::fromStdString(dir.File("missing.qvproj"))));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bad.qvproj"), std::string::npos);
  EXPECT_EQ(w->Pictures()->rowCount(), 3);
  EXPECT_EQ(w->windowTitle(), "trip[*] — Quorvex Maker");

  // Delete removes the selected pictures.
  w->Grid()->selectionModel()->select(w->Pictures()->index(0), QItemSelectionModel::Select);
  w->RemoveSelected();
  EXPECT_EQ(w->Pictures()->rowCount(), 2);
  EXPECT_TRUE(w->IsModified());
}

TEST_F(MakerWindowTest, MakesAThinShowOnTheWorkerAndCancelLeavesNothing) {
  w->AddPaths({QString::fromStdString(in)});
  const std::string out = dir.File("out");
  fs::create_directories(out);
  ASSERT_TRUE(w->MakeShowTo(QString::fromStdString(out + "/trip")));
  EXPECT_TRUE(w->MakeJob()->Running());
  w->MakeJob()->Wait();
  ASSERT_EQ(made.size(), 1u) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(made[0], out + "/trip");
  EXPECT_NE(madeText.find("2 picture(s)"), std::string::npos) << madeText;
  EXPECT_NE(madeText.find("c.emf"), std::string::npos) << madeText;  // not stored, and said so
  const std::string dump = Dump(out + "/trip");
  EXPECT_NE(dump.find("\"a.jpg\""), std::string::npos);
  EXPECT_NE(dump.find("\"b.png\""), std::string::npos);
  EXPECT_NE(dump.find("\"song.mp3\""), std::string::npos);
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"trip"});

  // Cancelled from the first file on: nothing is left, and nothing is offered.
  w->MakeJob()->OnWorkerProgress = [this](int) { w->MakeJob()->Cancel(); };
  ASSERT_TRUE(w->MakeShowTo(QString::fromStdString(out + "/again")));
  w->MakeJob()->Wait();
  EXPECT_EQ(made.size(), 1u);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"trip"});

  // A folder that cannot be written: the error names the show.
  w->MakeJob()->OnWorkerProgress = nullptr;
  ASSERT_TRUE(w->MakeShowTo(QString::fromStdString(dir.File("no/such/folder/x"))));
  w->MakeJob()->Wait();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("x could not be made"), std::string::npos) << errors[0];
}

// The command line's head policy: a portable show, and without a runtime (none beside the
// tests) the user is asked whether a thin one will do.
TEST_F(MakerWindowTest, WithoutARuntimeTheUserIsAskedForAThinShow) {
  if (fs::exists(pack::DefaultPortableHead())) GTEST_SKIP() << "a portable runtime is installed";
  w->ForceThin = false;
  w->AddPaths({QString::fromStdString(in + "/a.jpg")});
  std::vector<std::string> asked;
  for (bool yes : {false, true}) {
    w->AskMakeThin = [&](const QString& why) {
      asked.push_back(why.toStdString());
      return yes;
    };
    const bool started = w->MakeShowTo(QString::fromStdString(dir.File("show")));
    EXPECT_EQ(started, yes);
    if (started) w->MakeJob()->Wait();
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find("No portable runtime is installed"), std::string::npos) << asked[0];
  EXPECT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NE(madeText.find("It is a thin show"), std::string::npos) << madeText;
}

TEST_F(MakerWindowTest, AProjectWithoutPicturesIsNotMade) {
  EXPECT_FALSE(w->MakeShowTo(QString::fromStdString(dir.File("empty"))));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(fs::exists(dir.File("empty")));
}

TEST_F(MakerWindowTest, TheMakerAndTheBuilderMakeTheSameShow) {
  w->AddPaths({QString::fromStdString(in)});
  const std::string project = dir.File("p.qvproj");
  ASSERT_TRUE(w->SaveProjectAs(QString::fromStdString(project)));
  ASSERT_TRUE(w->MakeShowTo(QString::fromStdString(dir.File("by-maker"))));
  w->MakeJob()->Wait();
  ASSERT_EQ(made.size(), 1u) << (errors.empty() ? "" : errors[0]);
  const auto r = test::RunPack(
      {"build", "--project", project, "--out", dir.File("by-pack"), "--thin", "--player", player});
  ASSERT_EQ(r.Status, 0) << r.Err;
  auto dump = [&](const std::string& show) { return nlohmann::json::parse(Dump(show)); };
  const nlohmann::json a = dump(dir.File("by-maker")), b = dump(dir.File("by-pack"));
  ASSERT_EQ(a["tables"].size(), 4u);
  EXPECT_EQ(a["tables"][1]["records"].size(), 2u);
  EXPECT_EQ(a.dump(1), b.dump(1));
}

TEST_F(MakerWindowTest, AShowOpensAsANewProjectWithItsPassword) {
  const std::string show = dir.File("locked");
  const auto r = test::RunPack({"build", "--out", show, "--thin", "--player", player, "--password",
                                "secret", in + "/a.jpg", in + "/b.png", in + "/song.mp3"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<std::string> asked;
  std::vector<std::optional<std::string>> answers{std::string("wrong"), std::string("secret")};
  w->AskShowPassword = [&](const QString& s) {
    asked.push_back(s.toStdString());
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  ASSERT_TRUE(w->OpenShow(QString::fromStdString(show))) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(errors.size(), 1u);  // the wrong password was said to be wrong
  EXPECT_TRUE(w->IsModified());
  EXPECT_TRUE(w->ProjectFile().isEmpty());
  ASSERT_EQ(w->Pictures()->rowCount(), 2);
  EXPECT_EQ(w->Project().Pictures[0].StoredName, "a.jpg");
  EXPECT_TRUE(w->Project().Pictures[0].FromShow());
  EXPECT_EQ(w->MusicModel()->rowCount(), 1);
  // The grid's thumbnails come from the show's stored bytes.
  for (int row = 0; row < 2; ++row)
    w->Pictures()->data(w->Pictures()->index(row), Qt::DecorationRole);
  w->Pictures()->WaitThumbnails();
  EXPECT_FALSE(w->Pictures()->Thumbnail(0).isNull());
  EXPECT_TRUE(w->Project().Pictures[0].Problem.empty()) << w->Project().Pictures[0].Problem;

  // Made again from the old show alone, with the password kept from the opening.
  fs::remove(in + "/a.jpg");
  ASSERT_TRUE(w->MakeShowTo(QString::fromStdString(dir.File("remade"))))
      << (errors.size() > 1 ? errors[1] : "");
  w->MakeJob()->Wait();
  ASSERT_EQ(made.size(), 1u) << (errors.size() > 1 ? errors[1] : "");
  const auto dump =
      test::RunPack({"dump", dir.File("remade"), "--package", "--password", "secret"});
  EXPECT_EQ(dump.Status, 0) << dump.Err;
  EXPECT_NE(dump.Out.find("\"a.jpg\""), std::string::npos);

  // A password typed in the panel wins over the kept one; two that differ are refused.
  auto* first = w->Panel()->findChild<QLineEdit*>("Password");
  auto* again = w->Panel()->findChild<QLineEdit*>("PasswordAgain");
  ASSERT_TRUE(first && again);
  first->setText("other");
  again->setText("typo");
  const size_t reported = errors.size();
  EXPECT_FALSE(w->MakeShowTo(QString::fromStdString(dir.File("refused"))));
  EXPECT_EQ(errors.size(), reported + 1);
  again->setText("other");
  ASSERT_TRUE(w->MakeShowTo(QString::fromStdString(dir.File("retyped"))));
  w->MakeJob()->Wait();
  ASSERT_EQ(made.size(), 2u) << errors.back();
  EXPECT_EQ(test::RunPack({"dump", dir.File("retyped"), "--package", "--password", "other"}).Status,
            0);
  EXPECT_NE(
      test::RunPack({"dump", dir.File("retyped"), "--package", "--password", "secret"}).Status, 0);
}

TEST_F(MakerWindowTest, PreviewPlaysAQuickShowFromTheSelectedPicture) {
  w->AddPaths({QString::fromStdString(in)});
  // The grid has found that c.emf cannot be shown: the preview leaves it out.
  for (int row = 0; row < 3; ++row)
    w->Pictures()->data(w->Pictures()->index(row), Qt::DecorationRole);
  w->Pictures()->WaitThumbnails();
  w->Grid()->setCurrentIndex(w->Pictures()->index(1));
  QString shown;
  int start = -1;
  std::string dump;
  w->RunPreview = [&](const QString& show, int startRecord) {
    shown = show;
    start = startRecord;
    dump = Dump(show.toStdString());
  };
  w->Preview();
  ASSERT_FALSE(shown.isEmpty()) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(start, 1);
  const nlohmann::json j = nlohmann::json::parse(dump);
  std::map<std::string, size_t> records;
  for (const auto& t : j["tables"]) records[t["name"]] = t["records"].size();
  EXPECT_EQ(records["Images"], 2u);
  EXPECT_EQ(records["Musics"], 1u);
  EXPECT_EQ(records["Thumbs"], 0u);  // nothing decoded for a quick look
  // The temporary show is gone with the preview.
  EXPECT_FALSE(QFileInfo::exists(shown));
}

TEST_F(MakerWindowTest, KeysReachTheActionsAndEveryControlHasAName) {
  struct Case {
    QKeySequence key;
    QString action;
  } cases[] = {
      {QKeySequence(Qt::Key_F5), "Preview"},
      {QKeySequence(Qt::CTRL | Qt::Key_M), "Make show…"},
      {QKeySequence(Qt::CTRL | Qt::Key_E), "Export video…"},
      {QKeySequence(Qt::Key_Delete), "Remove"},
      {QKeySequence(Qt::CTRL | Qt::Key_N), "New"},
      {QKeySequence(Qt::CTRL | Qt::Key_O), "Open…"},
      {QKeySequence(Qt::CTRL | Qt::Key_S), "Save"},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "Save as…"},
  };
  for (const Case& c : cases) {
    QStringList found;
    for (QAction* a : w->findChildren<QAction*>())
      if (a->shortcut() == c.key) found << a->text().remove('&');
    EXPECT_EQ(found, QStringList{c.action}) << c.key.toString().toStdString();
  }

  // Every control one can tab to, outside the settings panel (which names its own), is
  // named for screen readers.
  w->show();
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!(c->focusPolicy() & Qt::TabFocus) || !c->isVisibleTo(w.get())) continue;
    if (w->Panel()->isAncestorOf(c) || c == w->Panel()) continue;
    if (qobject_cast<QScrollBar*>(c)) continue;
    EXPECT_FALSE(c->accessibleName().isEmpty())
        << c->metaObject()->className() << " " << c->objectName().toStdString();
  }

  // F5 on the window: the preview starts from the selected picture.
  w->AddPaths({QString::fromStdString(in + "/a.jpg"), QString::fromStdString(in + "/b.png")});
  w->Grid()->setCurrentIndex(w->Pictures()->index(1));
  int start = -1;
  w->RunPreview = [&](const QString&, int record) { start = record; };
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  w->Grid()->setFocus();
  QTest::keyClick(w->Grid(), Qt::Key_F5);
  EXPECT_EQ(start, 1);
  // Delete on the grid removes the selected picture.
  w->Grid()->selectionModel()->select(w->Pictures()->index(0), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(w->Grid(), Qt::Key_Delete);
  EXPECT_EQ(w->Pictures()->rowCount(), 1);
}

TEST_F(MakerWindowTest, MusicListAddsRemovesAndReorders) {
  w->MusicModel()->ReadDurations = true;
  fs::copy_file(kData + "/audio/silence_wma9_stereo.wma", in + "/b.wma");
  fs::copy_file(kData + "/audio/jfk_vbr.mp3", in + "/c.mp3");
  w->AddMusic({QString::fromStdString(in + "/song.mp3"), QString::fromStdString(in + "/b.wma"),
               QString::fromStdString(in + "/c.mp3"), QString::fromStdString(in + "/a.jpg")});
  // A picture picked in the music dialog is not added (and said so).
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("a.jpg"), std::string::npos);
  EXPECT_EQ(w->Pictures()->rowCount(), 0);
  auto names = [&] {
    std::vector<std::string> n;
    for (int i = 0; i < w->MusicModel()->rowCount(); ++i)
      n.push_back(w->MusicModel()->index(i, 0).data().toString().toStdString());
    return n;
  };
  auto click = [&](const char* button, int row) {
    w->MusicList()->setCurrentIndex(w->MusicModel()->index(row, 0));
    w->findChild<QPushButton*>(button)->click();
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"song.mp3", "b.wma", "c.mp3"}));
  EXPECT_EQ(w->MusicModel()->index(0, 2).data().toString(), "74.7 KB");
  struct Step {
    const char* button;
    int row;
    std::vector<std::string> after;
  } steps[] = {
      {"MusicDown", 0, {"b.wma", "song.mp3", "c.mp3"}},
      {"MusicDown", 2, {"b.wma", "song.mp3", "c.mp3"}},  // the last stays last
      {"MusicUp", 2, {"b.wma", "c.mp3", "song.mp3"}},
      {"MusicUp", 0, {"b.wma", "c.mp3", "song.mp3"}},
      {"MusicRemove", 1, {"b.wma", "song.mp3"}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.button) + " " + std::to_string(st.row));
    click(st.button, st.row);
    EXPECT_EQ(names(), st.after);
  }
  EXPECT_TRUE(w->IsModified());
  ASSERT_EQ(w->Project().Music.size(), 2u);
  EXPECT_EQ(w->Project().Music[1].StoredName, "song.mp3");
  // The durations come from the media back end, off the window's thread.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return w->MusicModel()->index(1, 1).data().toString() == QString("0:11"); }, 15000))
      << w->MusicModel()->index(1, 1).data().toString().toStdString();
}

TEST_F(MakerWindowTest, DropsOnTheGridMoveRowsAndAddFilesWhereTheyFall) {
  w->AddPaths({QString::fromStdString(in + "/a.jpg"), QString::fromStdString(in + "/b.png"),
               QString::fromStdString(in + "/c.emf")});
  w->resize(1200, 800);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  TPictureGrid* grid = w->Grid();
  grid->doItemsLayout();
  auto names = [&] {
    std::vector<std::string> n;
    for (const auto& it : w->Project().Pictures) n.push_back(it.StoredName);
    return n;
  };
  // Drops at a cell's left half go before it, at its right half after it.
  auto drop = [&](const QMimeData* data, int cell, bool rightHalf) {
    const QRect r = grid->visualRect(w->Pictures()->index(cell));
    const QPoint at(rightHalf ? r.right() - 5 : r.left() + 5, r.center().y());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &enter);
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    QDropEvent e(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &e);
  };
  std::unique_ptr<QMimeData> first(w->Pictures()->mimeData({w->Pictures()->index(0)}));
  drop(first.get(), 2, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"b.png", "c.emf", "a.jpg"}));
  std::unique_ptr<QMimeData> last(w->Pictures()->mimeData({w->Pictures()->index(2)}));
  drop(last.get(), 0, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.jpg", "b.png", "c.emf"}));
  // The moved picture is the one selected.
  EXPECT_EQ(grid->SelectedRows(), std::vector<int>{0});

  QMimeData files;
  files.setUrls(
      {QUrl::fromLocalFile(QString::fromStdString(kData + "/pictures/gif_still_hopper.gif"))});
  drop(&files, 1, false);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.jpg", "gif_still_hopper.gif", "b.png", "c.emf"}));
  EXPECT_TRUE(w->IsModified());
}

// Set motion… on the grid's context menu: the end rectangle dragged in the dialog is the
// picture's own move; Automatic gives it back to the default move.
TEST_F(MakerWindowTest, SetMotionKeepsTheDraggedMoveInThePictureAndAutomaticClearsIt) {
  w->AddPaths({QString::fromStdString(in + "/a.jpg"), QString::fromStdString(in + "/b.png")});
  w->Grid()->setCurrentIndex(w->Pictures()->index(1));
  ASSERT_TRUE(w->SaveProjectAs(QString::fromStdString(dir.File("p.qvproj"))));
  QAction* setMotion = nullptr;
  for (QAction* a : w->Grid()->actions())
    if (a->text().remove('&') == "Set motion…") setMotion = a;
  ASSERT_NE(setMotion, nullptr) << "not on the grid's context menu";

  TSlideMotion shownFirst;
  w->RunMotionDialog = [&](TMotionDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TMotionCanvas* canvas = dialog.Canvas();
    shownFirst = canvas->Motion();
    // The end's top left corner dragged far up and left, out of the picture: the end
    // grows as far as the picture allows, its bottom right staying where it was.
    const QRectF end = canvas->RectOnWidget(TMotionCanvas::End);
    const QPoint from = end.topLeft().toPoint();
    const QPoint to = from - canvas->PictureRect().bottomRight().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    return true;
  };
  setMotion->trigger();
  ASSERT_TRUE(errors.empty()) << errors[0];
  const std::optional<TSlideMotion> m = w->Project().Pictures[1].Motion;
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->Start, shownFirst.Start);
  const TMotionRect& before = shownFirst.End;
  const double right = before.X + before.W, bottom = before.Y + before.H;
  EXPECT_NEAR(m->End.W, m->End.H, 1e-9);
  EXPECT_NEAR(m->End.X + m->End.W, right, 0.01);
  EXPECT_NEAR(m->End.Y + m->End.H, bottom, 0.01);
  EXPECT_NEAR(m->End.W, std::min(right, bottom), 0.01);
  EXPECT_FALSE(w->Project().Pictures[0].Motion.has_value());
  EXPECT_TRUE(w->IsModified());

  // The move is saved with the project and comes back with it (five decimals kept).
  const QString file = QString::fromStdString(dir.File("p.qvproj"));
  ASSERT_TRUE(w->SaveProjectAs(file));
  ASSERT_TRUE(w->OpenProject(file));
  const std::optional<TSlideMotion> reopened = w->Project().Pictures[1].Motion;
  ASSERT_TRUE(reopened.has_value());
  EXPECT_NEAR(reopened->End.X, m->End.X, 1e-5);
  EXPECT_NEAR(reopened->End.W, m->End.W, 1e-5);
  w->Grid()->setCurrentIndex(w->Pictures()->index(1));

  // Opened again the dialog shows the picture's own move; Automatic and OK clear it.
  w->RunMotionDialog = [&](TMotionDialog& dialog) {
    EXPECT_EQ(dialog.Canvas()->Motion(), *reopened);
    dialog.AutomaticButton()->click();
    return true;
  };
  setMotion->trigger();
  EXPECT_FALSE(w->Project().Pictures[1].Motion.has_value());
  EXPECT_TRUE(w->IsModified());
  // Cancel changes nothing.
  ASSERT_TRUE(w->SaveProjectAs(QString::fromStdString(dir.File("p.qvproj"))));
  w->RunMotionDialog = [&](TMotionDialog& dialog) {
    dialog.Canvas()->SetMotion({{0, 0, 0.8, 0.8}, {0.2, 0.2, 0.8, 0.8}});
    return false;
  };
  setMotion->trigger();
  EXPECT_FALSE(w->Project().Pictures[1].Motion.has_value());
  EXPECT_FALSE(w->IsModified());
}

// With motion on, the pan and zoom preview and Set motion…'s automatic move keep the
// faces in the selected picture in sight, as the made show does; the show opened again
// gives the picture back its default move, around the same faces.
TEST_F(MakerWindowTest, ThePreviewedDefaultMoveIsTheMadeShowsAroundTheFaces) {
  if (!FaceFinderBuilt()) GTEST_SKIP() << "built without OpenCV";
  fs::copy_file(kData + "/pictures/samsung_gt-i9000_orient6.jpg", in + "/man.jpg");
  w->AddPaths({QString::fromStdString(in + "/man.jpg")});
  auto* choice = w->Panel()->findChild<QComboBox*>("Motion");
  auto* preview = w->Panel()->findChild<TMotionPreview*>("MotionPreview");
  ASSERT_TRUE(choice && preview);
  choice->setCurrentIndex(choice->findData(int(TMotionMode::Gentle)));
  w->Grid()->setCurrentIndex(w->Pictures()->index(0));

  ASSERT_TRUE(w->MakeShowTo(QString::fromStdString(dir.File("made"))));
  w->MakeJob()->Wait();
  ASSERT_EQ(made.size(), 1u) << (errors.empty() ? "" : errors[0]);
  const nlohmann::json dump = nlohmann::json::parse(Dump(dir.File("made")));
  const std::string stored = dump["tables"][1]["records"][0]["values"]["motion"];
  const std::optional<TMotionRect> focus = ParseStoredMotion(stored).Focus;
  ASSERT_TRUE(focus) << stored;

  // The preview draws the fitted picture (upright 480 x 640) on the primary screen.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  auto near = [](const TSlideMotion& a, const TSlideMotion& b) {
    double d = 0;
    for (auto [p, q] : {std::pair{a.Start, b.Start}, std::pair{a.End, b.End}})
      d = std::max(
          {d, std::abs(p.X - q.X), std::abs(p.Y - q.Y), std::abs(p.W - q.W), std::abs(p.H - q.H)});
    return d < 1e-4;  // the stored focus keeps five digits
  };
  const TSlideMotion want = SlideMotionOf(stored, 480, 640, screen, preview->DurationMs(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return near(preview->Motion(), want); }, 10000));

  QAction* setMotion = nullptr;
  for (QAction* a : w->Grid()->actions())
    if (a->text().remove('&') == "Set motion…") setMotion = a;
  ASSERT_NE(setMotion, nullptr);
  w->RunMotionDialog = [&](TMotionDialog& dialog) {
    for (const TMotionRect& r : {dialog.Canvas()->Motion().Start, dialog.Canvas()->Motion().End}) {
      EXPECT_LE(r.X, focus->X + 1e-4);
      EXPECT_LE(r.Y, focus->Y + 1e-4);
      EXPECT_GE(r.X + r.W, focus->X + focus->W - 1e-4);
      EXPECT_GE(r.Y + r.H, focus->Y + focus->H - 1e-4);
    }
    return false;
  };
  setMotion->trigger();

  unsavedAnswer = QMessageBox::Discard;
  ASSERT_TRUE(w->OpenShow(QString::fromStdString(dir.File("made"))));
  ASSERT_EQ(w->Project().Pictures.size(), 1u);
  EXPECT_EQ(w->Project().Pictures[0].Motion, std::nullopt);
  EXPECT_EQ(w->CurrentProject().Package.Motion, TMotionMode::Gentle);
  w->Grid()->setCurrentIndex(w->Pictures()->index(0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return near(preview->Motion(), want); }, 10000));
  EXPECT_TRUE(errors.empty()) << errors[0];
}

}  // namespace
}  // namespace qv::maker
