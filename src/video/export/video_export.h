// A show made into a video file, frame for frame what the player shows: the show's
// timeline (show/show_timeline.h, the slideshow engine run on a virtual clock), each
// frame drawn by the frame compositor (compose/slide_compositor.h) from pictures decoded
// at the video's size, the music mixed from the timeline's plan, and both written by
// the video writer (video/video_writer.h).
//
// Frames are rendered on a thread of their own, a few ahead of the encoder through a
// bounded queue, so memory stays the same however long the show. The file is written
// beside its final name and renamed into place only when complete: a failure or a
// cancel leaves nothing behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/catalogue.h"
#include "app/settings_record.h"
#include "base/bytes.h"
#include "show/show_timeline.h"
#include "video/video_options.h"

namespace qv {

// Why an export failed; the command line and the maker choose their words by it.
enum class TVideoFailure {
  NoPictures,  // the show holds no pictures
  Unwritable,  // the file cannot be created where it was asked for
  NoSpace,     // the disk is full
  Cancelled,   // the user stopped it
  Failed,      // the encoders or the file failed otherwise (the message says how)
};

class EVideoExport : public std::runtime_error {
 public:
  EVideoExport(TVideoFailure kind, const std::string& message)
      : std::runtime_error(message), Kind(kind) {}
  TVideoFailure Kind;
};

struct TVideoProgress {
  int64_t Frame = 0;   // frames written
  int64_t Frames = 0;  // of the whole video
  double Seconds = 0;  // since the rendering began
  // The time left at the pace so far; negative before there is a pace.
  double SecondsLeft() const;
};

// The bytes of a music record ("Musics", 0-based); may throw, and the track is then
// left out.
using TTrackBytes = std::function<TBytes(int32_t record)>;

// What the video will be: the show's timeline (music measured), its frames and length.
struct TVideoPlan {
  TShowTimeline Timeline;
  int64_t Frames = 0;
  int64_t DurationMs = 0;  // the frames' length
  bool Audio = false;      // the video has a sound track
};

// Plans the video of the catalogue's show (images and music are opened, in the orders
// the settings and the seed give). tracks: none, no music.
TVideoPlan PlanVideo(TMediaCatalogue& catalogue, const TSSExeSettings& settings,
                     const TVideoOptions& options, const TTrackBytes& tracks);

struct TVideoJob {
  TVideoOptions Options;
  std::string OutPath;
  TTrackBytes Tracks;  // none: a video without sound
  // Called on the exporting thread after each frame.
  std::function<void(const TVideoProgress&)> Progress;
  // Set from any thread to stop; the export then fails with Cancelled.
  const std::atomic<bool>* Cancel = nullptr;
};

// Plans, renders and writes the video; returns its plan. Raises EVideoExport.
TVideoPlan ExportVideo(TMediaCatalogue& catalogue, const TSSExeSettings& settings,
                       const TVideoJob& job);

}  // namespace qv
