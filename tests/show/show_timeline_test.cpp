// The show's timeline: the engine played once through on a virtual clock (steps, the
// delay rule, shows stepped by hand, transitions, repeat, shuffled orders from a seed,
// captions) and the music plan under it (order, cross-fades, repeats, the final fade).
#include "show/show_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "show/show_rules.h"
#include "support/show_fixture.h"

namespace qv {
namespace {

using test::Bytes;

class ShowTimelineTest : public ::testing::Test {
 protected:
  // A show of `images` pictures ("img0" …) and `tracks` tracks, opened by a catalogue.
  TMediaCatalogue& Open(int images, int tracks = 0) {
    test::TShowSpec contents;
    for (int i = 0; i < images; ++i)
      contents.Images.push_back({"img" + std::to_string(i) + ".jpg", 40000, Bytes("img")});
    for (int i = 0; i < tracks; ++i)
      contents.Musics.push_back({"t" + std::to_string(i) + ".mp3", 40000, Bytes("ID3")});
    const std::string path = Dir.File("show" + std::to_string(++Shows) + ".exe");
    Cat = std::make_unique<TMediaCatalogue>();
    Cat->UsePackage({path, test::WriteShow(path, contents)});
    return *Cat;
  }
  static std::vector<int64_t> Starts(const TShowTimeline& t) {
    std::vector<int64_t> s;
    for (const TTimelineSlide& slide : t.Slides) s.push_back(slide.StartMs);
    return s;
  }
  test::TTempDir Dir;
  int Shows = 0;
  std::unique_ptr<TMediaCatalogue> Cat;
};

TEST_F(ShowTimelineTest, StepsAsThePlayerStepsInOnePass) {
  struct {
    const char* what;
    int delay;
    bool repeat;
    int manualSeconds;
    std::vector<int64_t> starts;
    int64_t end;
  } cases[] = {
      // Delays of 2 s and more get 200 ms more; 1 s stays 1 s.
      {"timed 2 s", 2, false, 5, {0, 2200, 4400}, 6600},
      {"timed 1 s", 1, false, 5, {0, 1000, 2000}, 3000},
      // Repeating shows give one pass: the end is where the first picture comes back.
      {"timed, repeating", 2, true, 5, {0, 2200, 4400}, 6600},
      // By hand: the viewer steps every --seconds.
      {"by hand, 5 s", 0, false, 5, {0, 5000, 10000}, 15000},
      {"by hand, 3 s, repeating", 0, true, 3, {0, 3000, 6000}, 9000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSSExeSettings s;
    s.SS_DelayTime = c.delay;
    s.SS_UseRepeat = c.repeat;
    TTimelineOptions options;
    options.ManualSeconds = c.manualSeconds;
    const TShowTimeline t = BuildTimeline(Open(3), s, options);
    EXPECT_EQ(Starts(t), c.starts);
    EXPECT_EQ(t.EndMs, c.end);
    ASSERT_EQ(t.Slides.size(), 3u);
    for (size_t i = 0; i < t.Slides.size(); ++i) {
      EXPECT_EQ(t.Slides[i].Record, int32_t(i));
      EXPECT_EQ(t.Slides[i].EndMs, i + 1 < t.Slides.size() ? t.Slides[i + 1].StartMs : t.EndMs);
      EXPECT_EQ(t.Slides[i].Effect, 0);
    }
  }
  // No pictures, no timeline.
  const TShowTimeline empty = BuildTimeline(Open(0), TSSExeSettings{}, {});
  EXPECT_TRUE(empty.Slides.empty());
  EXPECT_EQ(empty.EndMs, 0);
}

TEST_F(ShowTimelineTest, TransitionsCaptionsAndShuffledOrdersAsThePlayerChoosesThem) {
  TSSExeSettings s;
  s.SS_DelayTime = 3;
  s.SS_UseEffects = true;
  s.SS_EffectList = "1\r\n2";
  s.SS_TransitionalTime = 4;
  s.SS_UseText = true;
  TTimelineOptions options;
  options.Caption = [](int32_t record) { return "caption " + std::to_string(record); };
  const TShowTimeline t = BuildTimeline(Open(4), s, options);
  ASSERT_EQ(t.Slides.size(), 4u);
  for (const TTimelineSlide& slide : t.Slides) {
    SCOPED_TRACE(slide.Record);
    EXPECT_TRUE(slide.Effect == 1 || slide.Effect == 2) << slide.Effect;
    EXPECT_EQ(slide.TransitionMs, ShowEffectDurationMs(slide.Effect, 4));
    EXPECT_EQ(slide.Caption, "caption " + std::to_string(slide.Record));
  }
  // A list without a valid transition plays without any, as the player does.
  s.SS_EffectList = "999";
  for (const TTimelineSlide& slide : BuildTimeline(Open(2), s, options).Slides)
    EXPECT_EQ(slide.Effect, 0);

  // Shuffled: every picture once, the same order for the same seed.
  s.SS_RandomPlay = true;
  s.SS_EffectList = "1\r\n2\r\n3\r\n4";
  auto order = [&](uint32_t seed) {
    options.Seed = seed;
    std::vector<std::pair<int32_t, int>> o;
    for (const TTimelineSlide& slide : BuildTimeline(Open(8), s, options).Slides)
      o.push_back({slide.Record, slide.Effect});
    return o;
  };
  const auto first = order(7);
  ASSERT_EQ(first.size(), 8u);
  std::vector<int32_t> records;
  for (const auto& [record, effect] : first) records.push_back(record);
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(order(7), first);
  EXPECT_NE(order(8), first);
}

TEST(MusicPlan, TracksFollowEachOtherWithCrossFadesRepeatAndFadeOutAtTheEnd) {
  const std::map<int32_t, int64_t> lengths = {
      {0, 10000}, {1, 6000}, {2, 1000}, {3, 60}, {4, 60000}};
  auto length = [&](int32_t r) { return lengths.count(r) ? lengths.at(r) : -1; };
  struct {
    const char* what;
    std::vector<int32_t> order;
    int64_t end;
    std::vector<TMusicSpan> want;
  } cases[] = {
      {"two tracks repeated under longer pictures",
       {0, 1},
       30000,
       {{0, 0, 10000, 0, 1000},
        {1, 9000, 15000, 1000, 1000},
        {0, 14000, 24000, 1000, 1000},
        {1, 23000, 29000, 1000, 1000},
        {0, 28000, 30000, 1000, 0}}},
      {"music longer than the pictures: cut at the end", {4}, 20000, {{4, 0, 20000, 0, 0}}},
      // A cross-fade takes at most half of the shorter track.
      {"a short track",
       {2, 0},
       12000,
       {{2, 0, 1000, 0, 500},
        {0, 500, 10500, 500, 500},
        {2, 10000, 11000, 500, 500},
        {0, 10500, 12000, 500, 0}}},
      // Tracks without a length, or too short to count, are left out.
      {"unknown and tiny tracks", {9, 3, 4}, 5000, {{4, 0, 5000, 0, 0}}},
      {"nothing to play", {9, 3}, 5000, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TMusicPlan plan = PlanMusic(c.order, length, c.end, 1000, 3000);
    EXPECT_EQ(plan.Tracks, c.want);
    if (c.want.empty()) continue;
    EXPECT_EQ(plan.EndMs, c.end);
    EXPECT_EQ(plan.FadeOutStartMs, c.end - 3000);
  }
}

TEST_F(ShowTimelineTest, TheMusicPlanFollowsThePlayersTrackOrder) {
  TSSExeSettings s;
  s.SS_DelayTime = 5;  // 5.2 s per picture: 15.6 s
  s.SS_Music = 1;
  TTimelineOptions options;
  options.TrackDurationMs = [](int32_t record) { return record == 0 ? 4000 : 8000; };
  const TShowTimeline t = BuildTimeline(Open(3, 2), s, options);
  EXPECT_EQ(t.EndMs, 15600);
  ASSERT_GE(t.Music.Tracks.size(), 3u);
  EXPECT_EQ(t.Music.Tracks[0].Record, 0);
  EXPECT_EQ(t.Music.Tracks[1].Record, 1);
  EXPECT_EQ(t.Music.Tracks[2].Record, 0);
  EXPECT_EQ(t.Music.Tracks.back().EndMs, 15600);
  // Without lengths there is no plan; a show without music has none either.
  options.TrackDurationMs = nullptr;
  EXPECT_TRUE(BuildTimeline(Open(3, 2), s, options).Music.Tracks.empty());
  options.TrackDurationMs = [](int32_t) { return 4000; };
  EXPECT_TRUE(BuildTimeline(Open(3, 0), s, options).Music.Tracks.empty());
}

}  // namespace
}  // namespace qv
