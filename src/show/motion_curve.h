// How a slide pans and zooms: the default move of each slide and the part of the picture
// the screen shows at each moment of it. Plain arithmetic on the rectangles of
// app/slide_motion.h, shared by the player's screen and the video export, so both show
// the same part of the picture at the same time into a slide.
//
// The shown part keeps the picture's own proportions and is drawn into the place the
// still picture takes on the screen (fitted and centred), so a moving slide never
// shows more background than a still one, and the caption stays where it is.
#pragma once

#include <cstdint>
#include <optional>

#include "app/slide_motion.h"

namespace qv {

// The deepest zoom of a move: the shown part is never smaller than 1 / kMaxMotionZoom of
// the picture's width and height.
inline constexpr double kMaxMotionZoom = 1.25;
// The fastest a picture's content moves across the screen, in screen widths per second:
// calm on a large screen.
inline constexpr double kMaxMotionSpeed = 0.05;

// The ease of a move: 0 at 0, 1 at 1, rising monotonically, slow at both ends
// (smootherstep, flat in speed and in acceleration at the ends).
double MotionEase(double x);

// The part of the picture shown elapsedMs after the slide appeared, of a move that lasts
// durationMs (the slide's whole time on the screen, transitions included): Start at 0,
// End from durationMs on, eased between. Times are counted from when the picture shows,
// so a picture that came late starts its move then, without catching up.
TMotionRect MotionAt(const TSlideMotion& motion, double elapsedMs, double durationMs);

// A rectangle made to keep the picture's proportions (the larger of its two sides, no
// smaller than the deepest zoom allows, at most the whole picture) around its own centre,
// moved inside the picture.
TMotionRect ProportionalRect(const TMotionRect& r);

// The default move of slide `index` of a show: a picture of pictureW x pictureH shown
// fitted on a screen of screenW x screenH for durationMs. The moves vary from slide to
// slide (zoom in, zoom out, pan one way or the other; from the seed and the index); a
// picture taller than the screen's proportions pans vertically and zooms only a little,
// so that nothing of it stays out of sight the whole time. focus (a part of the picture,
// such as the faces in it) is kept inside both rectangles where it fits; without it the
// middle of the picture is the focus. No move is faster than kMaxMotionSpeed.
TSlideMotion AutomaticMotion(int pictureW, int pictureH, int screenW, int screenH,
                             double durationMs, uint32_t seed, int index,
                             const std::optional<TMotionRect>& focus = std::nullopt);

// The fastest the content moves during the move, in screen widths per second (the
// picture fitted on the screen as above).
double MotionSpeed(const TSlideMotion& motion, int pictureW, int pictureH, int screenW,
                   int screenH, double durationMs);

}  // namespace qv
