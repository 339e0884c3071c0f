// The arithmetic of setting a picture's pan and zoom by hand: which part of a rectangle
// a point grabs, and the rectangle a drag of that part makes. Plain arithmetic on the
// fractions of app/slide_motion.h; the motion dialog turns mouse positions into
// fractions of the picture and back.
//
// A rectangle always keeps the picture's proportions (equal fractions of its width and
// height), stays inside the picture and is never smaller than 1 / kMaxMotionZoom of it.
#pragma once

#include "app/settings_record.h"
#include "app/slide_motion.h"

namespace qv::maker {

// The part of a rectangle a point grabs: a corner (resizes, the opposite corner stays),
// the inside (moves it) or nothing.
enum class TMotionHandle { None, Move, TopLeft, TopRight, BottomLeft, BottomRight };

// What the point (x, y) grabs of r; a corner is grabbed within reachX / reachY of it
// (fractions of the picture's width and height), before the inside.
TMotionHandle MotionHandleAt(const TMotionRect& r, double x, double y, double reachX,
                             double reachY);

// The rectangle that dragging `handle` of `from` by (dx, dy) makes (fractions of the
// picture). A corner follows the pointer along the rectangle's diagonal: the new side is
// the mean of the two distances from the fixed corner, kept between the smallest side
// and the picture's edge.
TMotionRect DragMotionRect(const TMotionRect& from, TMotionHandle handle, double dx, double dy);

// How long a slide stays on the screen, in ms: the show's delay plus its transition (a
// show advanced by hand: kByHandSlideMs, so its move still has a pace to preview).
inline constexpr double kByHandSlideMs = 5000;  // as the player and a video time it
double SlideOnScreenMs(const TSSExeSettings& s);

}  // namespace qv::maker
