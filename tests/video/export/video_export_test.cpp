// A show made into a video, end to end: a show of distinct pictures with a WMA track at
// 48 kHz and an MP3 at 44.1 kHz exported to MP4 and WebM and read back as a player reads
// it — its length that of the show's timeline, sound and pictures ending together, its
// frames those of the frame compositor, the music fading out at the end — and the
// failures that must leave nothing behind.
#include "video/export/video_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QImage>
#include <QPainter>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "compose/slide_compositor.h"
#include "picture/picture_source.h"
#include "show/motion_curve.h"
#include "support/qt/test_pictures.h"
#include "support/show_fixture.h"
#include "video/frame_clock.h"
#include "video/music_mix.h"
#include "video/track_decoder.h"
#include "video/video_probe.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

TBytes FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TBytes Picture(int w, int h, QColor a, QColor b, int slant) {
  return PngBytesOf(StripedPicture(w, h, a, b, slant));
}

std::vector<uint32_t> Pixels(const QImage& img) {
  const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> px(size_t(rgb.width()) * rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(px.data() + size_t(y) * rgb.width(), rgb.constScanLine(y), size_t(rgb.width()) * 4);
  return px;
}

// Nothing in the folder but what the test put there.
std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class VideoExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wma = FileBytes(std::string(QV_TEST_DATA) + "/audio/silence_wma9_stereo.wma");
    mp3 = FileBytes(std::string(QV_TEST_DATA) + "/audio/spring_of_love_1903_cbr96.mp3");
    out = fs::path(Dir.Path()) / "out";
    fs::create_directories(out);
    Settings.SS_DelayTime = 4;     // the second track is in whole before the fade-out
    Settings.SS_UseRepeat = true;  // one pass all the same
    Settings.SS_UseEffects = true;
    Settings.SS_EffectList = "1";  // the cross-fade, 1.5 s
    Settings.SS_TransitionalTime = 0;
    Settings.SS_Smooth = true;
    Settings.SS_BColor = 0x00203040;
    Settings.SS_UseText = true;
    Settings.SS_Text = "Quorvex";
    Settings.SS_TextSize = 16;
    Settings.SS_TextColor = 0x00FFFFFF;
    Settings.SS_TextTrans = 100;
  }
  void Open(bool withPictures = true) {
    TShowSpec show;
    if (withPictures)
      show.Images = {{"a.png", 0, Picture(640, 480, Qt::darkBlue, Qt::yellow, 200)},
                     {"b.png", 0, Picture(480, 640, Qt::red, Qt::darkGreen, -300)},
                     {"c.png", 0, Picture(800, 450, Qt::darkMagenta, Qt::cyan, 0)}};
    show.Musics = {{"first.wma", 0, wma}, {"second.mp3", 0, mp3}};
    const std::string path = Dir.File("show.exe");
    Cat.UsePackage({path, WriteShow(path, show)});
    Cat.UseSettings(&Settings);
  }
  TVideoJob Job(TVideoFormat format, const std::string& name) {
    TVideoJob job;
    job.Options.Width = 320;
    job.Options.Height = 240;
    job.Options.Fps = 25;
    job.Options.Format = format;
    job.OutPath = (out / name).string();
    job.Tracks = [this](int32_t record) { return record == 0 ? wma : mp3; };
    return job;
  }
  TTempDir Dir;
  TSSExeSettings Settings;
  TMediaCatalogue Cat;
  TBytes wma, mp3;
  fs::path out;
};

TEST_F(VideoExportTest, Mp4AndWebMPlayBackAsTheShowsTimeline) {
  for (TVideoFormat format : {TVideoFormat::Mp4, TVideoFormat::WebM}) {
    SCOPED_TRACE(FormatName(format));
    Open();
    const std::string name = std::string("show.") + FormatName(format);
    const TVideoJob job = Job(format, name);
    const TVideoPlan plan = ExportVideo(Cat, Settings, job);
    EXPECT_EQ(Files(out), std::vector<std::string>{name});  // nothing else left beside it

    ASSERT_EQ(plan.Timeline.Slides.size(), 3u);
    ASSERT_EQ(plan.Timeline.Music.Tracks.size(), 2u);
    EXPECT_TRUE(plan.Audio);
    const TProbedVideo v = ProbeVideo(job.OutPath);
    ASSERT_TRUE(v.Opened);
    EXPECT_EQ(v.VideoCodec, format == TVideoFormat::Mp4 ? "h264" : "vp9");
    EXPECT_EQ(v.AudioCodec, format == TVideoFormat::Mp4 ? "aac" : "opus");
    EXPECT_EQ(v.Width, 320);
    EXPECT_EQ(v.Height, 240);
    EXPECT_EQ(av_q2d(v.FrameRate), 25);
    // As long as the timeline, to within one frame; sound and pictures end together.
    ASSERT_EQ(v.Frames.size(), size_t(plan.Frames));
    const double seconds = v.VideoEndSeconds - v.VideoStartSeconds;
    EXPECT_NEAR(seconds * 1000, double(plan.Timeline.EndMs), 40);
    EXPECT_NEAR(v.AudioEndSeconds, v.VideoEndSeconds, 1.0 / 25);

    // Frames as the compositor draws them: each slide at rest, and one halfway through
    // the cross-fade into the second slide.
    TPictureSource::TOptions so;
    so.Package = Cat.Package();
    so.FitWithin = QSize(320, 240);
    TPictureSource source(so);
    TFrameCompositor frames(Settings, Cat.OSClass(), QSize(320, 240));
    std::vector<QImage> rest;
    for (const TTimelineSlide& s : plan.Timeline.Slides) {
      rest.push_back(frames.Slide(source.Get(s.Record, TPictureLevel::Fitted).get()));
      const int64_t n = (s.EndMs - 100) * 25 / 1000;  // just before the next one comes
      ASSERT_EQ(FrameStateAt(plan.Timeline, n, 25).Progress, 1);
      EXPECT_GT(Psnr(v.Frames[size_t(n)], Pixels(rest.back())), 30) << "slide " << s.Record;
    }
    const TTimelineSlide& second = plan.Timeline.Slides[1];
    const int64_t mid = (second.StartMs + second.TransitionMs / 2) * 25 / 1000;
    const TFrameState st = FrameStateAt(plan.Timeline, mid, 25);
    ASSERT_EQ(st.Slide, 1);
    ASSERT_GT(st.Progress, 0.3);
    ASSERT_LT(st.Progress, 0.7);
    QImage half;
    TFrameCompositor::Transition(second.Effect, rest[0], rest[1], st.Progress, 1, half);
    EXPECT_GT(Psnr(v.Frames[size_t(mid)], Pixels(half)), 30);
    EXPECT_LT(Psnr(v.Frames[size_t(mid)], Pixels(rest[1])), 22);  // not simply the end

    // The music fades out: against the MP3 itself at the same places, the level is
    // whole before the fade, about halved in its middle and nearly gone at its end.
    const TMusicSpan& last = plan.Timeline.Music.Tracks.back();
    TTrackDecoder reference(mp3, 48000);
    std::vector<float> ref(size_t(48000 * 20) * 2);
    ref.resize(reference.Read(ref.data(), ref.size() / 2) * 2);
    auto ratio = [&](double from, double to) {
      const double shift = last.StartMs / 1000.0;
      const double r = Rms(ref, 48000, from - shift, to - shift);
      return r > 0 ? Rms(v.Samples, 48000, from, to) / r : 0;
    };
    const double fade = plan.Timeline.Music.FadeOutStartMs / 1000.0;
    const double end = plan.Timeline.Music.EndMs / 1000.0;
    EXPECT_NEAR(ratio(fade - 0.8, fade - 0.1), 1.0, 0.15);
    const double middle = ratio((fade + end) / 2 - 0.2, (fade + end) / 2 + 0.2);
    EXPECT_NEAR(middle, TMusicMixer::FadeGain(0.5), 0.15);
    EXPECT_LT(ratio(end - 0.3, end), 0.3);
    fs::remove(job.OutPath);
  }
}

TEST_F(VideoExportTest, ATenMinuteShowsSoundEndsWithItsPictures) {
  // Three pictures of 200 s each under tracks at 48 kHz (WMA), 44.1 kHz and 16 kHz (MP3)
  // played again and again: every rate converted on one sample clock, so after ten
  // minutes the sound still ends within a frame of the pictures.
  Settings.SS_DelayTime = 200;
  Settings.SS_UseText = false;
  TShowSpec show;
  show.Images = {{"a.png", 0, Picture(64, 48, Qt::darkBlue, Qt::yellow, 20)},
                 {"b.png", 0, Picture(48, 64, Qt::red, Qt::darkGreen, -30)},
                 {"c.png", 0, Picture(80, 45, Qt::darkMagenta, Qt::cyan, 0)}};
  const TBytes jfk = FileBytes(std::string(QV_TEST_DATA) + "/audio/jfk_vbr.mp3");
  show.Musics = {{"a.wma", 0, wma}, {"b.mp3", 0, mp3}, {"c.mp3", 0, jfk}};
  const std::string path = Dir.File("long.exe");
  Cat.UsePackage({path, WriteShow(path, show)});
  Cat.UseSettings(&Settings);
  TVideoJob job = Job(TVideoFormat::Mp4, "long.mp4");
  job.Options.Width = 64;
  job.Options.Height = 36;
  job.Options.Fps = 24;
  job.Tracks = [&](int32_t record) { return record == 0 ? wma : record == 1 ? mp3 : jfk; };
  const TVideoPlan plan = ExportVideo(Cat, Settings, job);
  ASSERT_GE(plan.DurationMs, 600000);
  ASSERT_GT(plan.Timeline.Music.Tracks.size(), 6u);  // the list played again
  const TProbedVideo v = ProbeVideo(job.OutPath, false);
  EXPECT_NEAR((v.VideoEndSeconds - v.VideoStartSeconds) * 1000, double(plan.DurationMs), 1);
  EXPECT_NEAR(v.AudioEndSeconds, v.VideoEndSeconds, 1.0 / 24);
  // Every sample is there and none more: no drift of the sample clock, and the music is
  // mixed up to each frame's end, not ahead of it (the decoder fills the last packet up).
  EXPECT_NEAR(double(v.Samples.size() / 2) / 48000, v.VideoEndSeconds - v.VideoStartSeconds,
              1.0 / 24);
  EXPECT_NEAR(v.AudioPacketEndSeconds, v.VideoEndSeconds, 0.001);
}

TEST_F(VideoExportTest, MovingSlidesMoveInTheVideoAsTheCompositorDrawsThem) {
  TShowSpec show;
  show.WithMotion = true;
  show.Images = {{"a.png", 0, Picture(640, 480, Qt::darkBlue, Qt::yellow, 200)},
                 {"b.png", 0, Picture(480, 640, Qt::red, Qt::darkGreen, -300)}};
  show.Images[1].Motion = "0 0 0.8 0.8 0.2 0.2 0.8 0.8";
  const std::string path = Dir.File("moving.exe");
  Cat.UsePackage({path, WriteShow(path, show)});
  Cat.UseSettings(&Settings);
  const TVideoJob job = Job(TVideoFormat::Mp4, "moving.mp4");
  const TVideoPlan plan = ExportVideo(Cat, Settings, job);
  ASSERT_EQ(plan.Timeline.Slides.size(), 2u);
  const TProbedVideo v = ProbeVideo(job.OutPath);
  ASSERT_EQ(v.Frames.size(), size_t(plan.Frames));

  TPictureSource::TOptions so;
  so.Package = Cat.Package();
  so.FitWithin = QSize(320, 240) * kMaxMotionZoom;
  TPictureSource source(so);
  TFrameCompositor frames(Settings, Cat.OSClass(), QSize(320, 240));
  std::vector<TPictureCanvas> slides;
  std::vector<TSlideMotion> moves;
  for (const TTimelineSlide& s : plan.Timeline.Slides) {
    const TDocumentPtr doc = source.Get(s.Record, TPictureLevel::Fitted);
    slides.push_back(frames.Prepare(doc.get(), true));
    moves.push_back(SlideMotionOf(doc->Stored.Motion, doc->Facts.Width, doc->Facts.Height,
                                  QSize(320, 240), double(s.EndMs - s.StartMs + s.TransitionMs),
                                  s.Record));
  }
  EXPECT_NEAR(moves[1].End.X, 0.2, 1e-9);  // its own move, as stored
  EXPECT_NEAR(moves[1].End.W, 0.8, 1e-9);
  auto frameAt = [&](size_t slide, int64_t n) {
    const TTimelineSlide& s = plan.Timeline.Slides[slide];
    const double ms = double(n) * 1000 / 25;
    return Pixels(TFrameCompositor::Draw(slides[slide],
                                         MotionAt(moves[slide], ms - double(s.StartMs),
                                                  double(s.EndMs - s.StartMs + s.TransitionMs))));
  };
  // In the middle of each slide: the frame is the compositor's at that moment of the
  // move, and a second later the picture has moved.
  for (size_t k = 0; k < 2; ++k) {
    const TTimelineSlide& s = plan.Timeline.Slides[k];
    const int64_t n = (s.StartMs + s.TransitionMs + 200) * 25 / 1000;
    EXPECT_GT(Psnr(v.Frames[size_t(n)], frameAt(k, n)), 30) << k;
    EXPECT_LT(Psnr(v.Frames[size_t(n)], v.Frames[size_t(n + 25)]), 35) << k;
  }
  // Halfway through the transition both pictures are moving under it.
  const TTimelineSlide& second = plan.Timeline.Slides[1];
  const int64_t mid = (second.StartMs + second.TransitionMs / 2) * 25 / 1000;
  const TFrameState st = FrameStateAt(plan.Timeline, mid, 25);
  QImage half;
  const double ms = double(mid) * 1000 / 25;
  const TTimelineSlide& first = plan.Timeline.Slides[0];
  TFrameCompositor::Transition(
      second.Effect,
      TFrameCompositor::Draw(slides[0],
                             MotionAt(moves[0], ms - double(first.StartMs),
                                      double(first.EndMs - first.StartMs + first.TransitionMs))),
      TFrameCompositor::Draw(slides[1],
                             MotionAt(moves[1], ms - double(second.StartMs),
                                      double(second.EndMs - second.StartMs + second.TransitionMs))),
      st.Progress, 1, half);
  EXPECT_GT(Psnr(v.Frames[size_t(mid)], Pixels(half)), 30);
}

TEST_F(VideoExportTest, FailuresLeaveNothingBehind) {
  // No pictures.
  Open(false);
  try {
    ExportVideo(Cat, Settings, Job(TVideoFormat::Mp4, "empty.mp4"));
    ADD_FAILURE() << "exported a show without pictures";
  } catch (const EVideoExport& e) {
    EXPECT_EQ(e.Kind, TVideoFailure::NoPictures);
  }
  // A folder that is not there.
  Open();
  TVideoJob job = Job(TVideoFormat::Mp4, "x.mp4");
  job.OutPath = (out / "missing" / "x.mp4").string();
  try {
    ExportVideo(Cat, Settings, job);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const EVideoExport& e) {
    EXPECT_EQ(e.Kind, TVideoFailure::Unwritable) << e.what();
  }
  // Cancelled after ten frames.
  std::atomic<bool> cancel{false};
  job = Job(TVideoFormat::WebM, "cancelled.webm");
  job.Cancel = &cancel;
  job.Progress = [&](const TVideoProgress& p) {
    if (p.Frame == 10) cancel = true;
  };
  try {
    ExportVideo(Cat, Settings, job);
    ADD_FAILURE() << "not cancelled";
  } catch (const EVideoExport& e) {
    EXPECT_EQ(e.Kind, TVideoFailure::Cancelled);
  }
  // A full disk (a file-size limit on this process).
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 60000;
  setrlimit(RLIMIT_FSIZE, &small);
  try {
    ExportVideo(Cat, Settings, Job(TVideoFormat::Mp4, "full.mp4"));
    ADD_FAILURE() << "a full disk went unnoticed";
  } catch (const EVideoExport& e) {
    EXPECT_EQ(e.Kind, TVideoFailure::NoSpace) << e.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(Files(out), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::test
