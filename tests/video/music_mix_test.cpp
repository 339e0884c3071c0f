// The video's music: tracks on a sample clock with their cross-fades and the final fade,
// the stream's length exactly the plan's, whatever the chunks it is mixed in.
#include "video/music_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace qv {
namespace {

// Track r is a constant level (left and right alike) lasting lengths[r] frames.
struct TConstantTracks {
  std::map<int32_t, std::pair<float, int64_t>> Tracks;  // record -> level, frames
  std::vector<std::pair<int32_t, int64_t>> Reads;       // record, first frame asked
  TMusicMixer::TTrackReader Reader() {
    return [this](int32_t record, int64_t from, float* out, size_t frames) -> size_t {
      Reads.push_back({record, from});
      const auto& [level, length] = Tracks.at(record);
      const int64_t n = std::clamp<int64_t>(length - from, 0, int64_t(frames));
      std::fill(out, out + n * TMusicMixer::kChannels, level);
      return size_t(n);
    };
  }
};

std::vector<float> MixAll(TMusicMixer& mixer, size_t chunk) {
  std::vector<float> all, buffer(chunk * TMusicMixer::kChannels);
  while (size_t n = mixer.Mix(buffer.data(), chunk))
    all.insert(all.end(), buffer.begin(), buffer.begin() + n * TMusicMixer::kChannels);
  return all;
}

TEST(MusicMixer, TracksCrossFadeAndTheEndFadesToSilenceExactlyAtTheLastFrame) {
  // At 1000 frames a second a frame is a millisecond.
  TMusicPlan plan;
  plan.Tracks = {{0, 0, 4000, 0, 1000}, {1, 3000, 10000, 1000, 0}};
  plan.FadeOutStartMs = 8000;
  plan.EndMs = 10000;
  TConstantTracks tracks;
  tracks.Tracks = {{0, {1.0f, 60000}}, {1, {0.5f, 60000}}};
  TMusicMixer mixer(plan, 1000, tracks.Reader());
  EXPECT_EQ(mixer.TotalFrames(), 10000);
  const std::vector<float> s = MixAll(mixer, 333);
  ASSERT_EQ(s.size(), 10000u * 2);
  EXPECT_EQ(mixer.Mix(std::vector<float>(8).data(), 4), 0u);  // over
  auto at = [&](int f) { return s[size_t(f) * 2]; };
  const double half = std::sin(std::numbers::pi / 4);
  struct {
    int frame;
    double level;
  } cases[] = {
      {0, 1.0},                                             // the first track, no fade in
      {1000, 1.0},        {3500, 1.0 * half + 0.5 * half},  // halfway through the cross-fade
      {6000, 0.5},                                          // the second track alone
      {9000, 0.5 * half},                                   // halfway through the final fade
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_NEAR(at(c.frame), c.level, 1e-3);
    EXPECT_EQ(s[size_t(c.frame) * 2 + 1], at(c.frame));  // left and right alike
  }
  // The end falls steadily to silence.
  for (int f = 8001; f < 10000; ++f) ASSERT_LE(at(f), at(f - 1)) << f;
  EXPECT_LT(at(9999), 1e-3);
  // Each track is read from its start.
  EXPECT_EQ(tracks.Reads.front(), std::make_pair(0, int64_t(0)));

  // Mixed in any chunks, the stream is the same.
  TMusicMixer again(plan, 1000, tracks.Reader());
  EXPECT_EQ(MixAll(again, 4096), s);
}

TEST(MusicMixer, LengthsComeFromSampleCountsAndTracksEndOrRepeatCleanly) {
  // The stream's length is the plan's end on the sample clock, at any rate.
  for (auto [rate, ms, frames] : {std::tuple{48000, int64_t(600000), int64_t(28800000)},
                                  std::tuple{44100, int64_t(1001), int64_t(44144)},
                                  std::tuple{48000, int64_t(0), int64_t(0)}}) {
    TMusicPlan plan;
    plan.EndMs = ms;
    TMusicMixer mixer(plan, rate, nullptr);
    EXPECT_EQ(mixer.TotalFrames(), frames) << rate << " " << ms;
  }
  // A track that runs out before its span ends leaves silence; a track played again
  // starts again from its beginning.
  TMusicPlan plan;
  plan.Tracks = {{7, 0, 3000, 0, 0}, {7, 3000, 6000, 0, 0}};
  plan.FadeOutStartMs = 6000;
  plan.EndMs = 6000;
  TConstantTracks tracks;
  tracks.Tracks = {{7, {0.25f, 2000}}};
  TMusicMixer mixer(plan, 1000, tracks.Reader());
  const std::vector<float> s = MixAll(mixer, 6000);
  EXPECT_FLOAT_EQ(s[1999 * 2], 0.25f);
  EXPECT_FLOAT_EQ(s[2500 * 2], 0.0f);
  EXPECT_FLOAT_EQ(s[3000 * 2], 0.25f);
  EXPECT_EQ(tracks.Reads, (std::vector<std::pair<int32_t, int64_t>>{{7, 0}, {7, 0}}));
}

}  // namespace
}  // namespace qv
