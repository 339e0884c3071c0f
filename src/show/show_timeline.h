// The show's timeline: what a viewer sees in one pass through the pictures, and the
// music under it, with times in milliseconds from the first picture. It is made by
// running the slideshow engine itself on a virtual clock against a view that only
// records, so a show made into a video steps, chooses its transitions and ends exactly
// as the player does; nothing about timing is written a second time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "app/settings_record.h"

namespace qv {

// One picture on the screen: it starts to appear at StartMs (through its transition,
// when it has one) and stands until the next one starts, or the show ends, at EndMs.
struct TTimelineSlide {
  int32_t Record = -1;  // the record of "Images" (0-based)
  int64_t StartMs = 0;
  int64_t EndMs = 0;
  int Effect = 0;        // the list number of the transition into it; 0: none
  int TransitionMs = 0;  // its length; 0 without one
  std::string Caption;   // the caption's text, as the player writes it ("" for none)
  bool operator==(const TTimelineSlide&) const = default;
};

// One track of the music: it plays from its beginning, starting at StartMs, fading in
// over FadeInMs (the cross-fade from the track before), and stops at EndMs after fading
// out over FadeOutMs (the cross-fade into the next one, or nothing when it is cut).
struct TMusicSpan {
  int32_t Record = -1;  // the record of "Musics" (0-based)
  int64_t StartMs = 0;
  int64_t EndMs = 0;
  int64_t FadeInMs = 0;
  int64_t FadeOutMs = 0;
  bool operator==(const TMusicSpan&) const = default;
};

struct TMusicPlan {
  std::vector<TMusicSpan> Tracks;
  // Everything fades out from here to EndMs, where the music is cut.
  int64_t FadeOutStartMs = 0;
  int64_t EndMs = 0;
};

// The tracks in order, one after another with a cross-fade of crossFadeMs, the list
// played again while the pictures last, faded out over the last fadeOutMs and cut at
// endMs. durationMs gives each track's length; a track without one (<= 0) is left out.
// A cross-fade never takes more than half of either track. No tracks, no plan.
TMusicPlan PlanMusic(const std::vector<int32_t>& order,
                     const std::function<int64_t(int32_t record)>& durationMs, int64_t endMs,
                     int64_t crossFadeMs, int64_t fadeOutMs);

struct TShowTimeline {
  std::vector<TTimelineSlide> Slides;
  int64_t EndMs = 0;  // when the last picture goes
  TMusicPlan Music;
};

struct TTimelineOptions {
  // How long each picture stays in a show stepped by hand (a delay of 0).
  int ManualSeconds = 5;
  // Seeds the shuffled orders (pictures, music) and the random order of transitions.
  uint32_t Seed = 1;
  // The caption text of a record; none: no captions in the timeline.
  std::function<std::string(int32_t record)> Caption;
  // The length of a music track; none: no music plan.
  std::function<int64_t(int32_t record)> TrackDurationMs;
  int64_t CrossFadeMs = 1500;
  int64_t FadeOutMs = 3000;
};

// Opens the catalogue's images and music (in the orders the settings ask for, shuffled
// from the seed) and plays the show once through on a virtual clock. A show that
// repeats gives one pass; a show without pictures gives an empty timeline.
TShowTimeline BuildTimeline(TMediaCatalogue& catalogue, const TSSExeSettings& settings,
                            const TTimelineOptions& options);

// A source of random picks that gives the same picks for the same seed, run after run.
TRandomSource SeededRandomSource(uint32_t seed);

}  // namespace qv
