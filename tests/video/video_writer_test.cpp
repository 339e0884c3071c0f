// The video writer: MP4 (H.264 High, AAC-LC) and WebM (VP9, Opus) files that any player
// reads back as written — codecs, size, rate, the BT.709 tags, the index first in an
// MP4, every frame close to what went in, and the sound ending with the pictures.
#include "video/video_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "video/video_probe.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Frame n of a test film: a diagonal gradient with a bar that moves 4 pixels a frame.
std::vector<uint32_t> TestFrame(int w, int h, int n) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool bar = std::abs(x - (n * 4) % w) < 8;
      const uint32_t r = bar ? 250 : uint32_t(x * 255 / w);
      const uint32_t g = bar ? 250 : uint32_t(y * 255 / h);
      const uint32_t b = bar ? 30 : uint32_t(128 + 100 * std::sin((x + y) / 40.0));
      px[size_t(y) * w + x] = 0xff000000u | r << 16 | g << 8 | b;
    }
  return px;
}

struct TFormatCase {
  TVideoFormat Format;
  const char* Ext;
  const char* Container;
  const char* Video;
  const char* Audio;
};

class VideoWriterTest : public ::testing::TestWithParam<TFormatCase> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qv-writer-" + std::to_string(::getpid()) + "-" + GetParam().Ext);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_P(VideoWriterTest, WhatIsWrittenIsWhatAPlayerReads) {
  const TFormatCase& c = GetParam();
  TVideoOptions o;
  o.Width = 320;
  o.Height = 240;
  o.Fps = 25;
  o.Format = c.Format;
  const std::string path = (dir / (std::string("film.") + c.Ext)).string();
  const int frames = 50;
  std::vector<std::vector<uint32_t>> sent;
  {
    TVideoWriter w(path, o, true);
    double phase = 0;
    for (int n = 0; n < frames; ++n) {
      // The last ten frames repeat the one before them: the writer skips converting.
      const bool same = n >= frames - 10;
      if (!same)
        sent.push_back(TestFrame(o.Width, o.Height, n));
      else
        sent.push_back(sent.back());
      w.WriteFrame(reinterpret_cast<const uint8_t*>(sent.back().data()), o.Width * 4, same);
      std::vector<float> tone(48000 / 25 * 2);
      for (size_t i = 0; i < tone.size(); i += 2) {
        tone[i] = tone[i + 1] = float(0.5 * std::sin(phase));
        phase += 2 * std::numbers::pi * 440 / 48000;
      }
      w.WriteAudio(tone.data(), tone.size() / 2);
    }
    w.Finish();
    EXPECT_EQ(w.FramesWritten(), frames);
    EXPECT_EQ(w.SamplesWritten(), 2 * 48000);
  }
  const test::TProbedVideo v = test::ProbeVideo(path);
  ASSERT_TRUE(v.Opened);
  EXPECT_EQ(v.Container, c.Container);
  EXPECT_EQ(v.VideoCodec, c.Video);
  EXPECT_EQ(v.AudioCodec, c.Audio);
  if (c.Format == TVideoFormat::Mp4) {
    EXPECT_EQ(v.Profile, FF_PROFILE_H264_HIGH);
    EXPECT_TRUE(v.IndexFirst);  // plays while it downloads
  }
  EXPECT_EQ(v.Width, 320);
  EXPECT_EQ(v.Height, 240);
  EXPECT_EQ(av_q2d(v.FrameRate), 25);
  EXPECT_EQ(v.PixelFormat, AV_PIX_FMT_YUV420P);
  EXPECT_EQ(v.ColorSpace, AVCOL_SPC_BT709);
  EXPECT_EQ(v.Primaries, AVCOL_PRI_BT709);
  EXPECT_EQ(v.Transfer, AVCOL_TRC_BT709);
  EXPECT_EQ(v.Range, AVCOL_RANGE_MPEG);
  EXPECT_EQ(v.SampleRate, 48000);
  EXPECT_EQ(v.Channels, 2);
  ASSERT_EQ(v.Frames.size(), size_t(frames));
  for (int n = 0; n < frames; ++n)
    EXPECT_GT(test::Psnr(v.Frames[size_t(n)], sent[size_t(n)]), 30) << "frame " << n;
  // WebM counts milliseconds, and may start a few after 0 to make room for the Opus
  // encoder's delay.
  EXPECT_NEAR(v.VideoEndSeconds - v.VideoStartSeconds, 2.0, 0.0015);
  EXPECT_NEAR(v.AudioEndSeconds, v.VideoEndSeconds, 1.0 / 25);
  EXPECT_NEAR(test::Rms(v.Samples, 48000, 0.5, 1.5), 0.5 / std::sqrt(2.0), 0.03);
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoWriterTest,
                         ::testing::Values(TFormatCase{TVideoFormat::Mp4, "mp4",
                                                       "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac"},
                                           TFormatCase{TVideoFormat::WebM, "webm", "matroska,webm",
                                                       "vp9", "opus"}),
                         [](const auto& info) { return std::string(info.param.Ext); });

TEST(VideoWriter, AFolderThatCannotBeWrittenFailsAtOnce) {
  TVideoOptions o;
  o.Width = 64;
  o.Height = 64;
  try {
    TVideoWriter w("/proc/no-such-folder/film.mp4", o, false);
    FAIL() << "opened";
  } catch (const EVideoWrite& e) {
    EXPECT_FALSE(e.NoSpace());
    EXPECT_NE(std::string(e.what()).find("cannot create"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qv
