// "Export video…" driven through the window's action with the dialogs answered by the
// runner's seams: the video of a small project is written on the worker while the
// progress dialog counts its frames, and reads back as the chosen preset; a cancel from
// the progress dialog and a folder that cannot be written leave nothing behind. The
// choices dialog shows the plan's length and an estimate that follows the preset.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "maker/maker_window.h"
#include "maker/music_list_model.h"
#include "maker/picture_model.h"
#include "maker/video_export_dialog.h"
#include "maker/video_export_runner.h"
#include "support/db_fixture.h"
#include "video/video_probe.h"

namespace qv::maker {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class VideoExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three small plain pictures, a second each, no transitions or caption.
    fs::create_directories(dir.File("trip"));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
      QImage image(64, 48, QImage::Format_RGB32);
      image.fill(colours[i]);
      ASSERT_TRUE(
          image.save(QString::fromStdString(dir.File("trip/" + std::to_string(i) + ".png"))));
    }
    std::ofstream(dir.File("trip/trip.qvproj")) << R"({"settings": {"SS_Caption": "Trip",
        "SS_DelayTime": 1, "SS_UseEffects": false, "SS_UseText": false},
        "pictures": ["0.png", "1.png", "2.png"]})";
    out = dir.File("out");
    fs::create_directories(out);
    player = dir.File("player");
    std::ofstream(player, std::ios::binary) << std::string(3000, '\x7f');

    w = std::make_unique<TMakerWindow>();
    w->Player = player;
    w->MusicModel()->ReadDurations = false;
    ASSERT_TRUE(w->OpenProject(QString::fromStdString(dir.File("trip/trip.qvproj"))));
    runner = w->findChild<TVideoExportRunner*>("VideoExportRunner");
    ASSERT_NE(runner, nullptr);
    runner->AskOptions = [this](int64_t durationMs, bool audio) -> std::optional<TVideoOptions> {
      planMs = durationMs;
      EXPECT_FALSE(audio);
      return VideoPresets()[2].Options;  // Small — 720p MP4
    };
    runner->AskVideoPath = [this](const QString& suggested, TVideoFormat) {
      suggestions.push_back(suggested.toStdString());
      return QString::fromStdString(out + "/" + name);
    };
    runner->ReportError = [this](const QString& title, const QString& text) {
      errors.push_back((title + ": " + text).toStdString());
    };
    runner->OfferVideo = [this](const QString& file, const QString& text) {
      offered.push_back(file.toStdString());
      offeredText = text.toStdString();
    };
    QObject::connect(runner, &TVideoExportRunner::Progressed, [this](qint64 frame, qint64 frames) {
      progress.emplace_back(frame, frames);
      if (!runner->ProgressDialog()) return;
      dialogValues.push_back(runner->ProgressDialog()->value());
      dialogLabel = runner->ProgressDialog()->labelText().toStdString();
      // The user's Cancel: the dialog's button.
      if (cancelAtFirstFrame) runner->ProgressDialog()->findChild<QPushButton*>()->click();
    });
  }
  void Export(bool starts = true) {
    QAction* action = nullptr;
    for (QAction* a : w->findChildren<QAction*>())
      if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_E)) action = a;
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(runner->Running(), starts);
    runner->Wait();
    EXPECT_EQ(runner->ProgressDialog(), nullptr);
  }

  test::TTempDir dir;
  std::string out, player, name = "trip";
  std::unique_ptr<TMakerWindow> w;
  TVideoExportRunner* runner = nullptr;
  int64_t planMs = 0;
  bool cancelAtFirstFrame = false;
  std::vector<std::string> suggestions, errors, offered;
  std::string offeredText, dialogLabel;
  std::vector<std::pair<qint64, qint64>> progress;
  std::vector<int> dialogValues;
};

TEST_F(VideoExportTest, WritesTheVideoWithProgressAndACancelLeavesNothing) {
  Export();
  ASSERT_TRUE(errors.empty()) << errors[0];
  // Suggested beside the project under the show's title; the extension is added.
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0], dir.File("trip/Trip.mp4"));
  ASSERT_EQ(offered, std::vector<std::string>{out + "/trip.mp4"});
  EXPECT_NE(offeredText.find("trip.mp4"), std::string::npos) << offeredText;
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"trip.mp4"});

  // The progress went up to the last frame, on the dialog too.
  ASSERT_FALSE(progress.empty());
  const qint64 frames = progress.back().second;
  EXPECT_EQ(progress.back().first, frames);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(dialogValues.back(), int(frames));
  EXPECT_EQ(dialogLabel.substr(0, dialogLabel.find('\n')),
            "Frame " + std::to_string(frames) + " of " + std::to_string(frames));
  EXPECT_NE(dialogLabel.find("Time left: 0:00"), std::string::npos) << dialogLabel;

  // The file is the chosen preset and as long as the plan the dialog was shown.
  const test::TProbedVideo video = test::ProbeVideo(out + "/trip.mp4", false);
  ASSERT_TRUE(video.Opened);
  EXPECT_EQ(video.VideoCodec, "h264");
  EXPECT_EQ(video.Width, 1280);
  EXPECT_EQ(video.Height, 720);
  EXPECT_TRUE(video.AudioCodec.empty());
  EXPECT_EQ(planMs, frames * 1000 / 30);
  EXPECT_NEAR(video.VideoEndSeconds, planMs / 1000.0, 1.0 / 30);

  // Cancelled from the progress dialog: no video, no half-written file, nothing said.
  name = "again.mp4";
  cancelAtFirstFrame = true;
  bool cancelled = false;
  QObject::connect(runner, &TVideoExportRunner::Finished,
                   [&](bool ok, bool wasCancelled) { cancelled = !ok && wasCancelled; });
  Export();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"trip.mp4"});

  // A folder that is not there: said by its kind, and nothing is written.
  name = "no/such/folder/x.mp4";
  cancelAtFirstFrame = false;
  Export();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Export video: The video cannot be written in " + out +
                           "/no/such/folder: the folder is missing or cannot be written to.");
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"trip.mp4"});
}

TEST_F(VideoExportTest, AProjectWithoutPicturesMakesNoVideo) {
  w->NewProject();
  Export(false);
  EXPECT_EQ(errors,
            std::vector<std::string>{"Export video: There is no picture to make a video of."});
  EXPECT_TRUE(suggestions.empty());
}

// The music goes into the temporary show and is read back from it: the plan has a
// sound track.
TEST_F(VideoExportTest, TheShowsMusicGivesTheVideoASoundTrack) {
  w->AddMusic({QString(QV_TEST_DATA) + "/audio/jfk_vbr.mp3"});
  ASSERT_TRUE(runner->Prepare(w->CurrentProject(), {}, player)) << errors[0];
  EXPECT_TRUE(runner->Audio());
  EXPECT_GT(runner->DurationMs(), 0);
}

TEST(VideoExportDialog, ShowsTheLengthAndAnEstimateThatFollowsThePreset) {
  struct {
    int64_t Ms;
    const char* Text;
  } lengths[] = {{0, "0:00"}, {59'499, "0:59"}, {83'000, "1:23"}, {3'725'000, "1:02:05"}};
  for (const auto& l : lengths) EXPECT_EQ(DurationText(l.Ms), l.Text) << l.Ms;

  TVideoExportDialog dialog(83'000, true);
  EXPECT_EQ(dialog.LengthLabel()->text(), "1:23");
  QStringList names;
  for (QRadioButton* b : dialog.findChildren<QRadioButton*>()) names << b->text();
  EXPECT_EQ(names, QStringList({"Phones and the web — 1080p MP4", "TV — 2160p MP4",
                                "Small — 720p MP4", "WebM"}));
  EXPECT_EQ(dialog.Preset(), 0);
  const QString fullHd = dialog.SizeLabel()->text();
  dialog.SetPreset(1);
  EXPECT_EQ(dialog.Options().Width, 3840);
  EXPECT_NE(dialog.SizeLabel()->text(), fullHd);
  EXPECT_EQ(dialog.SizeLabel()->text(),
            "about " + SizeText(EstimateVideoBytes(dialog.Options(), 83'000, true)));
  dialog.SetPreset(3);
  EXPECT_EQ(dialog.Options().Format, TVideoFormat::WebM);
  EXPECT_EQ(dialog.Options().Width, 1920);
}

}  // namespace
}  // namespace qv::maker
