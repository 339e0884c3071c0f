// The browser window on a small show, offscreen: opening shows the first image, keys
// step and zoom, the strip and the panels follow, the fact line is drawn.
#include "browser/window/full_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>

#include "app/kestrin_utils.h"
#include "browser/window/info_panel.h"
#include "browser/window/thumb_strip.h"
#include "picture/picture_source.h"
#include "support/qt/test_pictures.h"
#include "support/show_fixture.h"
#include "compose/colors.h"
#include "ui/image_view.h"

namespace qv {
namespace {

class FullScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TShowSpec showSpec;
    // A camera photo (614 x 460, Canon EXIF), a photo without EXIF (320 x 240) and a
    // large plain picture (2000 x 1500).
    showSpec.Images.push_back(
        {"D:\\Fotos\\canon.jpg", 38851.5,
         test::ReadFileBytes(std::string(QV_TEST_DATA) + "/pictures/" + "canon_ixus_v3.jpg"), 0,
         614, 460, 3, test::PngBytes(120, 90, Qt::red)});
    showSpec.Images.push_back({"D:\\Fotos\\casio.jpg", 38852.5,
                               test::ReadFileBytes(std::string(QV_TEST_DATA) + "/pictures/" +
                                                   "casio_qv-7000sx_noexif.jpg"),
                               0, 320, 240, 3, test::PngBytes(120, 90, Qt::green)});
    showSpec.Images.push_back({"D:\\Fotos\\big.png", 38853.5, test::PngBytes(2000, 1500, Qt::blue),
                               0, 2000, 1500, 8, test::PngBytes(120, 80, Qt::blue)});
    for (const auto& f : showSpec.Images) total += int64_t(f.Data.size());
    show = dir.File("show.exe");
    cat.UsePackage({show, test::WriteShow(show, showSpec)});
    settings.BestFitWhenOpen = 1;
    settings.FullBKColor = 0x000000;
    cat.UseSettings(&settings);
    cat.OpenImages(false);
    cat.OpenThumbs();
    cat.OpenMusic();
  }
  void Open() {
    window = std::make_unique<TFullScreen>(cat, settings, nullptr);
    window->LoadThumbnails();
    window->show();
    // The thumbnails decode once the first image is painted.
    for (int i = 0; i < 200 && !window->ListView->DecodingStarted(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    window->ListView->WaitForDecoding();
    QApplication::processEvents();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(window->ImageView, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(window->ImageView, &release);
  }
  void Move(int x, int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), window->ImageView->mapToGlobal(QPointF(x, y)),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->ImageView, &e);
  }
  void TearDown() override {
    window.reset();
    cat.Close();
  }
  std::string ShownName() const {
    return window->Shown() ? window->Shown()->Stored.FileName : std::string();
  }
  test::TTempDir dir;
  std::string show;
  int64_t total = 0;
  TSSExeSettings settings;
  TMediaCatalogue cat;
  std::unique_ptr<TFullScreen> window;
};

TEST_F(FullScreenTest, StepsThroughTheShowWithKeys) {
  Open();
  const int W = window->ImageView->ViewWidthPx(), H = window->ImageView->ViewHeightPx();
  EXPECT_EQ(window->geometry(), QApplication::primaryScreen()->geometry());
  EXPECT_EQ(window->CurIndex(), 0);
  EXPECT_EQ(ShownName(), "D:\\Fotos\\canon.jpg");
  EXPECT_DOUBLE_EQ(window->ImageView->Zoom(), 100);  // fits the view: shown as it is
  EXPECT_EQ(window->Panel2->text().toStdString(),
            "3 个文件 (" + SizeToText(" ", total) + ")，  D:\\Fotos\\canon.jpg [ 1 / 3 ]");

  Key(Qt::Key_Right);
  EXPECT_EQ(window->CurIndex(), 1);
  EXPECT_EQ(ShownName(), "D:\\Fotos\\casio.jpg");
  EXPECT_EQ(window->ListView->FocusedIndex(), 1);

  Key(Qt::Key_End);
  EXPECT_EQ(window->CurIndex(), 2);
  EXPECT_EQ(ShownName(), "D:\\Fotos\\big.png");
  const double fit = std::min(100.0 * W / 2000, 100.0 * H / 1500);
  EXPECT_NEAR(window->ImageView->Zoom(), fit, 1e-9);

  Key(Qt::Key_Equal);  // one stop up the ladder
  EXPECT_GT(window->ImageView->Zoom(), fit);
  Key(Qt::Key_Right);  // enlarged: scrolls instead of browsing
  EXPECT_EQ(window->CurIndex(), 2);
  Key(Qt::Key_0);
  EXPECT_NEAR(window->ImageView->Zoom(), fit, 1e-9);
  Key(Qt::Key_2);
  EXPECT_DOUBLE_EQ(window->ImageView->Zoom(), 200);

  Key(Qt::Key_Home);
  EXPECT_EQ(window->CurIndex(), 0);
  EXPECT_EQ(ShownName(), "D:\\Fotos\\canon.jpg");
  EXPECT_DOUBLE_EQ(window->ImageView->Zoom(), 100);

  Key(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

// A large picture comes fitted to the screen first; zoomed in, the whole one follows
// without moving the view, and the next picture was decoded ahead.
TEST_F(FullScreenTest, TheWholePictureFollowsWhenTheZoomNeedsIt) {
  Open();
  Key(Qt::Key_End);
  ASSERT_EQ(window->CurIndex(), 2);
  TImageView& view = *window->ImageView;
  EXPECT_EQ(view.PictureWidth(), 2000);
  EXPECT_LT(view.Picture().width(), 2000);  // the fitted copy
  EXPECT_TRUE(window->Source().Find(1, TPictureLevel::Fitted)) << "the one behind, ahead";
  Key(Qt::Key_2);
  view.SetScroll({700, 500});
  // A bound in time, not in turns: processEvents returns at once when nothing is
  // pending, and a slow (sanitizer) build decodes the whole picture much later.
  QElapsedTimer waited;
  waited.start();
  while (view.Picture().width() != 2000 && waited.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(view.Picture().size(), QSize(2000, 1500));
  EXPECT_DOUBLE_EQ(view.Zoom(), 200);
  EXPECT_EQ(view.Scroll(), QPoint(700, 500));
  EXPECT_EQ(window->Shown()->Level, TPictureLevel::Full);
}

// A step to a picture that was not decoded ahead shows its thumbnail at once, enlarged
// to the picture's size, and the picture when a worker has decoded it.
TEST_F(FullScreenTest, AStepThatMissesTheCacheShowsTheThumbnailUntilThePictureComes) {
  Open();
  Key(Qt::Key_End);
  window->Source().WaitIdle();
  window->Source().Clear();  // nothing decoded ahead any more
  Key(Qt::Key_Home);
  TImageView& view = *window->ImageView;
  ASSERT_EQ(window->CurIndex(), 0);
  EXPECT_EQ(ShownName(), "D:\\Fotos\\canon.jpg");
  EXPECT_EQ(view.Picture().size(), QSize(120, 90));  // the strip's red thumbnail
  EXPECT_EQ(view.Picture().pixelColor(60, 45), QColor(Qt::red));
  EXPECT_EQ(QSize(view.PictureWidth(), view.PictureHeight()), QSize(614, 460));
  EXPECT_DOUBLE_EQ(view.Zoom(), 100);
  QElapsedTimer waited;
  waited.start();
  while (view.Picture().size() != QSize(614, 460) && waited.elapsed() < 30000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(view.Picture().size(), QSize(614, 460));
  EXPECT_EQ(view.Facts().Format, "jpeg");
  EXPECT_DOUBLE_EQ(view.Zoom(), 100);
  EXPECT_EQ(ShownName(), "D:\\Fotos\\canon.jpg");
}

// The view drags the picture and zooms into a Ctrl rectangle by itself; the logic takes
// both into its viewport, so the next key goes on from there.
TEST_F(FullScreenTest, DragsAndRectanglesOfTheViewReachTheLogic) {
  Open();
  Key(Qt::Key_End);
  Key(Qt::Key_2);  // 2000 x 1500 at 200 %
  TImageView& view = *window->ImageView;
  const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                         Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(&view, &e);
  };
  const QPoint before = view.Scroll();
  mouse(QEvent::MouseButtonPress, {400, 400}, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, {300, 350}, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {300, 350}, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(view.Scroll(), before + QPoint(100, 50));
  const TViewPoint dragged = window->Logic().Viewport().Scroll();
  EXPECT_EQ(QPoint(int(dragged.X), int(dragged.Y)), view.Scroll());
  Key(Qt::Key_Right);  // scrolls on from where the drag left the picture
  EXPECT_EQ(view.Scroll(), before + QPoint(160, 50));

  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(&view, &ctrl);
  ASSERT_EQ(view.MouseMode(), TMouseMode::SelectZoom);
  mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  mouse(QEvent::MouseMove, {300, 250}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  mouse(QEvent::MouseButtonRelease, {300, 250}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QApplication::sendEvent(&view, &ctrlUp);
  EXPECT_GT(view.Zoom(), 200);
  EXPECT_EQ(window->Logic().Viewport().Zoom(), view.Zoom());
  const TViewPoint zoomed = window->Logic().Viewport().Scroll();
  EXPECT_EQ(QPoint(int(zoomed.X), int(zoomed.Y)), view.Scroll());
  EXPECT_EQ(view.MouseMode(), TMouseMode::Pan);
}

TEST_F(FullScreenTest, EscapeClosesFromTheStrip) {
  Open();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window->ListView, &press);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(FullScreenTest, ThumbnailsAndStatus) {
  Open();
  ASSERT_EQ(window->ListView->Count(), 3);
  EXPECT_TRUE(window->ListView->AllDecoded());
  EXPECT_EQ(window->ListView->Item(2).Width, 2000);
  EXPECT_FALSE(window->ListView->Item(0).Bitmap.isNull());
  EXPECT_EQ(window->ChkMusic->isVisible(), false);  // no music in this show
}

TEST_F(FullScreenTest, InformationPanelAtTheRightEdge) {
  Open();
  const int w = window->width();
  const int top = window->InfoPanel->y();
  Move(w - 1, top - 1);  // above the panel's span
  EXPECT_EQ(window->InfoPanel->x(), kInfoPanelParked);
  Move(w - 1, top + 10);
  EXPECT_EQ(window->InfoPanel->x(), w - kInfoPanelWidth);
  EXPECT_EQ(window->InfoPanel->Info_FileName->text(), "D:\\Fotos\\canon.jpg");
  EXPECT_EQ(window->InfoPanel->Grid->item(0, 1)->text(), "Canon");
  EXPECT_EQ(window->InfoPanel->Info_Attributes->text().left(9), "614 x 460");
  EXPECT_EQ(window->TopPanel->y(), -kTopPanelHeight - 10);  // the strip is put away
  Move(w / 2, window->height() / 2);
  EXPECT_EQ(window->InfoPanel->x(), kInfoPanelParked);
}

TEST_F(FullScreenTest, FactLineDrawnInGreen) {
  Open();
  const QImage shot = window->ImageView->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int green = 0;
  for (int y = 2; y < 20; ++y)
    for (int x = 4; x < 300; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.green() > 150 && c.red() < 100 && c.blue() < 100) ++green;
    }
  EXPECT_GT(green, 50);
}

TEST_F(FullScreenTest, MagnifierOnALeftPress) {
  Open();
  const QRect pic = window->ImageView->PictureRect();
  const QPoint at = pic.center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at),
                    window->ImageView->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(window->ImageView, &press);
  EXPECT_TRUE(window->Logic().MagnifierOn);
  EXPECT_TRUE(window->PaintPanel->isVisible());
  EXPECT_FALSE(window->MagnifiedCopy.isNull());  // 614 x 460: shown at 200 %
  EXPECT_EQ(window->MagnifiedCopy.width(), 1228);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                      window->ImageView->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(window->ImageView, &release);
  EXPECT_FALSE(window->Logic().MagnifierOn);
  EXPECT_FALSE(window->PaintPanel->isVisible());
}

// The background around the picture is the show's FullBKColor, a system colour number
// included: 0x80000005 is the window colour (white), not the black its low bytes spell.
TEST_F(FullScreenTest, BackgroundIsTheStoredColourSystemColoursIncluded) {
  const struct {
    TColor Stored;
    QColor Painted;
  } cases[] = {
      {TColor(0x80000005), ColorFromTColor(TColor(0x80000005))},
      {TColor(0x8000000F), ColorFromTColor(TColor(0x8000000F))},
      {0x00FF8040, QColor(0x40, 0x80, 0xFF)},
  };
  ASSERT_EQ(cases[0].Painted, QColor(Qt::white));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    settings.FullBKColor = c.Stored;
    Open();
    const QImage shot = window->ImageView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect pic = window->ImageView->PictureRect();
    ASSERT_GT(shot.height() - 1, pic.bottom());  // the picture leaves the bottom free
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 2), c.Painted);
    window.reset();
  }
}

}  // namespace
}  // namespace qv
