// The magnifier's arithmetic: the scale it shows a picture at, and which part of the
// scaled picture lands where in the box so that the picture point under the pointer
// stays under it.
#pragma once

namespace qv {

// 2 for pictures below 3 million pixels; 1.5 up to 6 million when that enlarges the
// view's zoom (zoom x 1.5 / 100 > 1), else 1; 1 from 6 million up.
double MagnifierFactor(int pictureWidth, int pictureHeight, double zoom);

// Whether the magnifier needs its own scaled copy of the picture (else it copies
// straight from the picture).
bool MagnifierNeedsCopy(double factor, bool hasAlpha);

// One axis of the copy: Len pixels from Src of the scaled picture to Dst of the box.
struct TMagnifierSpan {
  int Src = 0;
  int Dst = 0;
  int Len = 0;
  bool operator==(const TMagnifierSpan&) const = default;
};

// box: the box's width (or height); picture: the picture's width (or height); f: the
// factor; b: the picture coordinate under the pointer; r: the pointer's position over
// the box as a fraction of its size.
TMagnifierSpan MagnifierSpan(int box, int picture, double f, double b, double r);

}  // namespace qv
