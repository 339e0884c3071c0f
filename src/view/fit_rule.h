// The size rule of a picture on screen, shared by the decoder, which makes the copy of a
// picture fitted to the screen, and by the viewport, which measures the picture at its
// zoom. Both must arrive at the same number of pixels: a copy one pixel narrower than the
// view's fitted width looks too small to the view, which then asks for the whole picture
// at every step. Plain arithmetic: the picture library and the view both use it.
#pragma once

namespace qv {

struct TPixelSize {
  int Width = 0, Height = 0;
  bool operator==(const TPixelSize&) const = default;
};

// The zoom in percent at which a picture of w x h just fits a view of W x H (all positive):
// 100 times the smaller of W / w and H / h.
double FitPercent(int w, int h, int W, int H);

// A side of length picture pixels at the zoom percent, in screen pixels: rounded to the
// nearest pixel, at least 1, at most 10^9.
int ScaledLength(int length, double percent);

// The size of a picture of w x h reduced to fit W x H: each side at FitPercent, rounded
// by ScaledLength. w x h itself when it fits already, or when either size is not
// positive.
TPixelSize FittedSize(int w, int h, int W, int H);

}  // namespace qv
