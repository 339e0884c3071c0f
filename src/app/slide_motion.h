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

// What a moving show stores for one picture: its own move, or the default move, which
// keeps Focus (a part of the picture, such as the faces found in it when the show was
// made) in sight when there is one.
struct TStoredMotion {
  std::optional<TSlideMotion> Own;
  std::optional<TMotionRect> Focus;  // only with the default move (Own empty)
  bool operator==(const TStoredMotion&) const = default;
};

// The stored text of one picture's move: "auto" for the default move, "focus x y w h"
// for the default move around a focus, or the two rectangles of its own move as eight
// numbers "x y w h x y w h" (each 0 ... 1, at most 5 significant digits, a full stop as
// the decimal mark whatever the locale).
std::string StoredMotionText(const TStoredMotion& motion);
// The move of a stored text: neither Own nor Focus for "auto" or "". valid (when given)
// is false for a text that is none of the three forms, or whose rectangles leave the
// picture or are empty; the default move without a focus stands then.
TStoredMotion ParseStoredMotion(const std::string& text, bool* valid = nullptr);

// The same for a picture's own move alone (a focus is not kept): "auto" or the eight
// numbers; nullopt for the default move, with or without a focus.
std::string MotionText(const std::optional<TSlideMotion>& motion);
std::optional<TSlideMotion> ParseMotionText(const std::string& text, bool* valid = nullptr);

}  // namespace qv
