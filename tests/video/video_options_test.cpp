// The words for a video's size, format and rate, as the command line takes them.
#include "video/video_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(VideoOptions, SizesFormatsAndRates) {
  const struct {
    const char* Text;
    std::optional<TVideoSize> Size;
  } sizes[] = {
      {"720p", TVideoSize{1280, 720}},
      {"1080P", TVideoSize{1920, 1080}},
      {"2160p", TVideoSize{3840, 2160}},
      {"640x480", TVideoSize{640, 480}},
      {"641x481", TVideoSize{642, 482}},  // odd sides rounded up to even
      {"16x16", TVideoSize{16, 16}},
      {"15x100", std::nullopt},
      {"7681x100", std::nullopt},
      {"100x", std::nullopt},
      {"x100", std::nullopt},
      {"1e3x100", std::nullopt},
      {"480p", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : sizes) EXPECT_EQ(ParseVideoSize(c.Text), c.Size) << c.Text;

  EXPECT_EQ(ParseVideoFormat("WebM"), TVideoFormat::WebM);
  EXPECT_EQ(ParseVideoFormat("mp4"), TVideoFormat::Mp4);
  EXPECT_EQ(ParseVideoFormat("avi"), std::nullopt);
  EXPECT_EQ(FormatOfPath("/a/trip.WEBM"), TVideoFormat::WebM);
  EXPECT_EQ(FormatOfPath("/a/trip.mkv"), TVideoFormat::Mp4);
  EXPECT_EQ(FormatOfPath("webm"), TVideoFormat::Mp4);

  for (int fps : {24, 25, 30, 50, 60}) EXPECT_TRUE(AcceptedFrameRate(fps)) << fps;
  for (int fps : {0, 23, 29, 120}) EXPECT_FALSE(AcceptedFrameRate(fps)) << fps;

  // The expected size grows with the quality asked for and with the length.
  TVideoOptions o;
  const int64_t base = EstimateVideoBytes(o, 60000, true);
  o.Quality = 14;
  EXPECT_GT(EstimateVideoBytes(o, 60000, true), 1.5 * base);
  EXPECT_EQ(EstimateVideoBytes(o, 0, false), 0);
}

}  // namespace
}  // namespace qv
