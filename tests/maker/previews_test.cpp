// The two previews read back as pixels: the transition between the first two pictures
// and the caption on the selected picture.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <functional>

#include "app/settings_json.h"
#include "maker/caption_preview.h"
#include "maker/effect_chooser.h"
#include "maker/effect_preview.h"
#include "maker/settings_panel.h"
#include "support/qt/test_pictures.h"
#include "ui/effects/effect_table.h"

namespace qv::maker {
namespace {

using test::SolidImage;

// True when red, green and blue each differ by at most 7: a channel of 248 passes for 255, 247
// does not. The slack allows for rounding when pictures are blended or scaled. Alpha is not
// compared.
bool Near(QRgb a, QColor b) {
  return std::abs(qRed(a) - b.red()) < 8 && std::abs(qGreen(a) - b.green()) < 8 &&
         std::abs(qBlue(a) - b.blue()) < 8;
}

// ---- the transition ----

class EffectPreviewTest : public ::testing::Test {
 protected:
  // Preview, screen and pictures have the same size, so there is no scaling or margin, and the
  // colour at a point tells which picture stands there.
  void SetUp() override {
    preview.resize(200, 100);
    preview.SetScreenSize(QSize(200, 100));
    preview.SetPictures(SolidImage(200, 100, Qt::red), SolidImage(200, 100, Qt::green));
  }
  TEffectPreview preview;
};

// With a width of 200 the edge of a wipe is at x = 100 halfway through, 80 pixels from both
// probes, so a small shift of the edge cannot change the result. The cross-fade is read at its two
// ends, where a single picture is left.
TEST_F(EffectPreviewTest, FramesGoFromTheFirstPictureToTheSecond) {
  struct Case {
    int effect;
    double progress;
    QColor left, right;  // at (20, 50) and (180, 50)
  } cases[] = {
      {2, 0.0, Qt::red, Qt::red},    // wipe from the left: still the first picture
      {2, 0.5, Qt::green, Qt::red},  // the second picture has covered the left half
      {2, 1.0, Qt::green, Qt::green}, {3, 0.5, Qt::red, Qt::green},  // wipe from the right
      {1, 0.0, Qt::red, Qt::red},                                    // cross-fade
      {1, 1.0, Qt::green, Qt::green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " at " << c.progress);
    preview.SetEffect(c.effect);
    const QImage frame = preview.Frame(c.progress);
    ASSERT_EQ(frame.size(), QSize(200, 100));
    EXPECT_TRUE(Near(frame.pixel(20, 50), c.left));
    EXPECT_TRUE(Near(frame.pixel(180, 50), c.right));
  }
}

// One round is the first picture for a pause, the transition for d milliseconds and the second
// picture for a pause: 2 * pause + d in all. The samples lie 10 ms from the edge of a pause or in
// the middle of the transition, so the pause must be longer than 10 ms.
TEST_F(EffectPreviewTest, LoopPausesOnEachPictureAroundTheRealDuration) {
  TSSExeSettings s = DefaultShowSettings();
  s.SS_TransitionalTime = 3;
  preview.SetShowSettings(s);
  preview.SetEffect(2);
  const int d = preview.DurationMs();
  EXPECT_EQ(d, EffectDurationMs(2, 3));
  const int pause = TEffectPreview::kPauseMs;
  EXPECT_TRUE(Near(preview.FrameAt(pause - 10).pixel(20, 50), Qt::red));
  EXPECT_TRUE(Near(preview.FrameAt(pause + d / 2).pixel(20, 50), Qt::green));
  EXPECT_TRUE(Near(preview.FrameAt(pause + d / 2).pixel(180, 50), Qt::red));
  // A wipe from the left reaches x = 180 late, so green there shows that the transition has ended;
  // red at the same point one pause later shows that a new round has begun.
  EXPECT_TRUE(Near(preview.FrameAt(pause + d + 10).pixel(180, 50), Qt::green));
  // ... and starts again.
  EXPECT_TRUE(Near(preview.FrameAt(2 * pause + d + 10).pixel(180, 50), Qt::red));
}

TEST_F(EffectPreviewTest, PicturesStandOnTheShowsBackground) {
  TSSExeSettings s = DefaultShowSettings();
  // The low byte is red and the third byte blue, the reverse of QRgb.
  s.SS_BColor = 0xFF0000;  // blue
  preview.SetShowSettings(s);
  // 50 x 50 centred on 200 x 100 covers x 75 to 124 and y 25 to 74: (100, 50) is inside, (10, 50)
  // is background. The null image is the missing second picture.
  preview.SetPictures(SolidImage(50, 50, Qt::red), QImage());
  const QImage first = preview.Frame(0);
  EXPECT_TRUE(Near(first.pixel(100, 50), Qt::red));  // small: centred, not enlarged
  EXPECT_TRUE(Near(first.pixel(10, 50), Qt::blue));
  // A missing picture is a plain light one filling the screen.
  EXPECT_TRUE(Near(preview.Frame(1).pixel(10, 50), QColor(225, 222, 210)));
  // Stretching keeps the proportions: the height allows a factor of 2, so the picture becomes 100
  // x 100 at x 50 to 149. The point x = 60 was background before and is now covered, while x = 10
  // stays background.
  s.SS_Stretch = true;
  preview.SetShowSettings(s);
  EXPECT_TRUE(Near(preview.Frame(0).pixel(60, 50), Qt::red));  // enlarged to the height
  EXPECT_TRUE(Near(preview.Frame(0).pixel(10, 50), Qt::blue));
  // A screen twice the preview's size: the picture is shown at half its size.
  s.SS_Stretch = false;
  preview.SetShowSettings(s);
  // The preview is half the screen, so 50 pixels become 25, about y 38 to 62. The point y = 35
  // would be red at full size and must now be background.
  preview.SetScreenSize(QSize(400, 200));
  EXPECT_TRUE(Near(preview.Frame(0).pixel(100, 50), Qt::red));
  EXPECT_TRUE(Near(preview.Frame(0).pixel(100, 50 - 15), Qt::blue));
}

TEST(EffectPreviewInPanel, PlaysTheSelectedEffectAtTheShowsSpeed) {
  TSettingsPanel panel;
  auto* preview = panel.findChild<TEffectPreview*>("EffectPreview");
  auto* chooser = panel.findChild<TEffectChooser*>("EffectChooser");
  ASSERT_TRUE(preview && chooser);
  panel.SetTransitionPictures(SolidImage(320, 240, Qt::red), SolidImage(320, 240, Qt::green));
  preview->resize(160, 120);
  preview->SetScreenSize(QSize(320, 240));
  chooser->SetCurrentEffect(3);
  EXPECT_EQ(preview->Effect(), 3);
  // Selecting a family plays its first effect.
  chooser->Tree()->setCurrentItem(chooser->Tree()->topLevelItem(0));
  EXPECT_EQ(preview->Effect(), 1);
  // The effect is chosen before the project is loaded, and the duration is then expected for
  // effect 2: SetProject must change the speed and leave the selected effect alone.
  chooser->SetCurrentEffect(2);
  TSSExeSettings s = DefaultShowSettings();
  s.SS_TransitionalTime = 6;
  panel.SetProject(s, {});
  EXPECT_EQ(preview->DurationMs(), EffectDurationMs(2, 6));
  const QImage half = preview->Frame(0.5);
  EXPECT_TRUE(Near(half.pixel(10, 60), Qt::green));
  EXPECT_TRUE(Near(half.pixel(150, 60), Qt::red));
}

// ---- the caption ----

constexpr QRgb kPicture = 0xFF000080;  // dark blue

// A caption that can be found by its colour: opaque red, with no shadow or background box to add
// other pixels. Position 6 is the bottom right, and the negative offsets move the text left and up
// from there. ($C2) makes the width depend on the picture's name.
TSSExeSettings RedCaption() {
  TSSExeSettings s = DefaultShowSettings();
  s.SS_UseText = true;
  s.SS_Text = "WWWW ($C2)";
  s.SS_TextFont = "DejaVu Sans";
  s.SS_TextSize = 24;
  s.SS_TextColor = 0x0000FF;  // red
  s.SS_TextShadow = false;
  s.SS_TextBackground = false;
  s.SS_TextPosition = 6;
  s.SS_TextX = -10;
  s.SS_TextY = -10;
  s.SS_TextTrans = 100;
  return s;
}

// Where the red caption pixels are on the screen; an empty rectangle when none.
QRect RedArea(const QImage& screen) {
  QRect area;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) {
      // The limits leave out the softened edges of letters: red mixed half and half with the dark
      // blue picture is about (128, 0, 64) and does not count. The picture itself has no red.
      const QRgb p = screen.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) area |= QRect(x, y, 1, 1);
    }
  return area;
}

class CaptionPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preview.SetScreenSize(QSize(400, 300));
    QImage picture = SolidImage(400, 300, QColor::fromRgb(kPicture));
    preview.SetPicture(picture, test::FactsOf(picture), "Holiday.jpg", 0, 0);
  }
  TCaptionPreview preview;
};

TEST_F(CaptionPreviewTest, CaptionStandsAtItsAnchor) {
  struct Case {
    std::function<void(TSSExeSettings&)> change;
    const char* where;  // "" none
  } cases[] = {
      {[](TSSExeSettings&) {}, "bottom right"},
      {[](TSSExeSettings& s) { s.SS_TextPosition = 0; }, "top left"},
      {[](TSSExeSettings& s) { s.SS_TextPosition = 5; }, "bottom centre"},
      {[](TSSExeSettings& s) { s.SS_UseText = false; }, ""},
      {[](TSSExeSettings& s) { s.SS_TextTrans = 0; }, ""},
      // Only the picture's values: a blank text draws nothing.
      {[](TSSExeSettings& s) { s.SS_Text = "($E)"; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TSSExeSettings s = RedCaption();
    c.change(s);
    preview.SetShowSettings(s);
    const QImage screen = preview.Screen();
    ASSERT_EQ(screen.size(), QSize(400, 300));
    const QRect red = RedArea(screen);
    const std::string where = c.where;
    if (where.empty()) {
      EXPECT_TRUE(red.isEmpty());
      continue;
    }
    // An empty rectangle has its right and bottom at -1, which would satisfy the upper limits
    // below, so it must be ruled out first.
    ASSERT_FALSE(red.isEmpty());
    if (where == "bottom right") {
      EXPECT_GT(red.left(), 100);
      EXPECT_GT(red.top(), 200);
      EXPECT_NEAR(red.right(), 400 - 10 - 4, 6);  // the offset, the bitmap's margins
    } else if (where == "top left") {
      EXPECT_LT(red.left(), 10);
      EXPECT_LT(red.right(), 300);
      EXPECT_LT(red.bottom(), 100);
    } else {
      EXPECT_NEAR(red.center().x(), 200 - 10, 12);
      EXPECT_GT(red.top(), 200);
    }
    // The picture itself is still there away from the caption.
    EXPECT_EQ(screen.pixel(where == "top left" ? 390 : 5, 150) | 0xFF000000u, kPicture);
  }
}

TEST_F(CaptionPreviewTest, TemplateIsExpandedForThePicture) {
  preview.SetShowSettings(RedCaption());
  // Measured for "Holiday.jpg" from SetUp. The second picture has the same size and colour and
  // differs in its name, so a wider caption must come from the template.
  const int shortName = RedArea(preview.Screen()).width();
  QImage picture = SolidImage(400, 300, QColor::fromRgb(kPicture));
  preview.SetPicture(picture, test::FactsOf(picture), "A much longer file name.jpg", 0, 0);
  EXPECT_GT(RedArea(preview.Screen()).width(), shortName + 60);
}

TEST_F(CaptionPreviewTest, PictureIsFittedToTheScreenOnTheBackground) {
  TSSExeSettings s = RedCaption();
  s.SS_UseText = false;
  s.SS_BColor = 0x00FF00;  // green
  preview.SetShowSettings(s);
  QImage wide = SolidImage(800, 300, QColor::fromRgb(kPicture));
  preview.SetPicture(wide, test::FactsOf(wide), "wide.jpg", 0, 0);
  const QImage screen = preview.Screen();
  // 800 x 300 fitted to 400 wide: 150 high, centred.
  EXPECT_TRUE(Near(screen.pixel(200, 150), QColor::fromRgb(kPicture)));
  // The fitted picture covers rows 75 to 224, so 40 and 260 lie in the bands above and below it.
  EXPECT_TRUE(Near(screen.pixel(200, 40), Qt::green));
  EXPECT_TRUE(Near(screen.pixel(200, 260), Qt::green));
}

TEST(CaptionPreviewInPanel, FollowsThePanelsControls) {
  TSettingsPanel panel;
  auto* preview = panel.findChild<TCaptionPreview*>("CaptionPreview");
  ASSERT_NE(preview, nullptr);
  preview->SetScreenSize(QSize(400, 300));
  QImage picture = SolidImage(400, 300, QColor::fromRgb(kPicture));
  panel.SetCaptionPicture(picture, test::FactsOf(picture), "Holiday.jpg", 0, 0);
  panel.SetProject(RedCaption(), {});
  // The null rectangle has its top at 0, so this also fails when no caption is drawn.
  EXPECT_GT(RedArea(preview->Screen()).top(), 200);
  panel.findChild<QComboBox*>("TextPosition")->setCurrentIndex(1);  // top centre
  const QRect top = RedArea(preview->Screen());
  ASSERT_FALSE(top.isEmpty());
  EXPECT_LT(top.bottom(), 100);
  panel.findChild<QCheckBox*>("UseText")->click();
  EXPECT_TRUE(RedArea(preview->Screen()).isEmpty());
  // What the widget shows is the screen scaled into it.
  preview->resize(200, 150);
  const QImage shown = preview->Shown();
  EXPECT_EQ(shown.size(), QSize(200, 150));
  EXPECT_TRUE(Near(shown.pixel(100, 75), QColor::fromRgb(kPicture)));
}

}  // namespace
}  // namespace qv::maker
