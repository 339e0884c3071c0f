// The browser's zoom rules: the fit a show prescribes for a new picture, the zoom at
// which the whole picture is visible, and the zoom ladder the +/- keys and the wheel
// climb. Plain functions of the picture size (w x h) and the view size (W x H).
#pragma once

#include <array>

namespace qv {

// The 22 stops of the zoom ladder, in percent.
inline constexpr std::array<double, 22> kZoomLadder = {2,   5,   10,   15,   20,   30,  40,  50,
                                                       60,  80,  100,  125,  150,  175, 200, 300,
                                                       500, 700, 1000, 2000, 3000, 5000};
inline constexpr double kMinZoom = 2;
inline constexpr double kMaxZoom = 5000;
// The whole picture counts as visible at a zoom up to WholeImageZoom plus this much, for
// the cursor and the magnifier (rounding in the view's own zoom must not flip them).
inline constexpr double kWholeZoomTolerance = 0.00001;

// The zoom bestFitWhenOpen prescribes: 100 for an empty picture; a picture that fits
// the view is shown at 100 (mode 2: enlarged to fit); a larger one is fitted (mode 3:
// by width only, mode 4: by height only, else whole). Never above 5000.
double FitZoom(int w, int h, int W, int H, int bestFitWhenOpen);

// The zoom at which the whole picture just fits the view (at most 5000); 1 for the
// blank picture (both sides below 2); 0 for a picture without a size.
double WholeImageZoom(int w, int h, int W, int H);

// The ladder with the fit zoom in place of its nearer neighbour (a tie replaces the
// upper stop), so that the fit is always one of the stops. fit at or outside 2 ... 5000
// leaves the ladder as it is.
std::array<double, 22> ZoomLadder(double fit);

// The next stop above (ZoomInStop) or below (ZoomOutStop) the zoom z on the ladder
// with fit; z itself when there is none.
double ZoomInStop(double z, double fit);
double ZoomOutStop(double z, double fit);

}  // namespace qv
