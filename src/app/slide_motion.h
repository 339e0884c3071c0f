// The pan and zoom of a slide: the part of the picture the screen shows when the slide
// appears, and the part it shows when the slide goes, moved smoothly from one to the
// other while the slide is on the screen (show/motion_curve.h says how).
//
// Rectangles are fractions of the upright picture (0 ... 1 of its width and height), so
// they hold for a picture decoded at any size.
#pragma once

#include <optional>
#include <string>

namespace qv {

// Whether a show moves its slides: Off (still slides, as shows always did) or Gentle
// (every slide pans and zooms a little).
enum class TMotionMode { Off, Gentle };

struct TMotionRect {
  double X = 0, Y = 0, W = 1, H = 1;
  bool operator==(const TMotionRect&) const = default;
};

struct TSlideMotion {
  TMotionRect Start, End;
  bool operator==(const TSlideMotion&) const = default;
};

// The stored text of one picture's move: "auto" for the default move, or the two
// rectangles as eight numbers "x y w h x y w h" (each 0 ... 1, at most 5 decimals).
std::string MotionText(const std::optional<TSlideMotion>& motion);
// The move of a stored text: nullopt for "auto" or "" (the default move). valid (when
// given) is false for a text that is neither, or whose rectangles leave the picture or
// are empty; the default move stands then.
std::optional<TSlideMotion> ParseMotionText(const std::string& text, bool* valid = nullptr);

}  // namespace qv
