// Where a picture lies in a view: the arithmetic of the image view, free of any widget.
//
// Sizes and positions are screen pixels (the device pixels of the screen the view is
// on) unless they are picture pixels. The picture is the whole picture: a view showing a
// reduced copy while the full one is decoded still measures zoom against the whole.
//
// The picture is shown fitted (reduced when larger than the view, enlarged only when
// asked) and centred, or at a zoom percentage (100: one picture pixel on one screen
// pixel) with the scroll position clamped so the picture never leaves a gap it could
// fill. A side smaller than the view is centred on it.
#pragma once

namespace qv {

struct TViewPoint {
  double X = 0, Y = 0;
  bool operator==(const TViewPoint&) const = default;
};

class TViewport {
 public:
  static constexpr double kMinZoom = 0.01;
  static constexpr double kMaxZoom = 1000000;

  // The whole picture's size in picture pixels (at least 1 x 1). Fit mode refits;
  // otherwise zoom and scroll are kept, the scroll clamped to the new picture.
  void SetPicture(int width, int height);
  int PictureWidth() const { return FPicW; }
  int PictureHeight() const { return FPicH; }
  // The view's size in screen pixels. Fit mode refits; otherwise the scroll is clamped.
  void SetView(int width, int height);
  int ViewWidth() const { return FViewW; }
  int ViewHeight() const { return FViewH; }

  // Fitting reduces large pictures always and enlarges small ones only when enlarge is
  // on. Fit mode on shows the picture fitted and centred; setting a zoom turns it off.
  void SetFitting(bool enlargeSmall);
  void SetFitMode(bool on);
  bool FitMode() const { return FFit; }

  double Zoom() const { return FZoom; }
  TViewPoint Scroll() const { return FScroll; }
  // Sets both, clamping the zoom to [kMinZoom, kMaxZoom] and the scroll to the picture
  // (leaves fit mode alone). A zoom that is not a positive finite number is ignored.
  void SetZoomScroll(double percent, TViewPoint scroll);
  // Zooms so that the picture point under the screen point 'at' stays under it; turns
  // fit mode off.
  void ZoomAt(double percent, TViewPoint at);
  void SetScroll(TViewPoint scroll) { SetZoomScroll(FZoom, scroll); }
  // Zooms so that the screen rectangle (x, y, w, h) fills the view, its centre at the
  // view's centre; turns fit mode off. False (nothing changes) for a rectangle of 2
  // pixels or less on a side.
  bool ZoomToRect(double x, double y, double w, double h);

  // The picture at the zoom, in screen pixels (at least 1 x 1; the rule of
  // view/fit_rule.h, which the decoder's fitted copy follows too), and where its top left
  // corner lies in the view.
  int ScaledWidth() const;
  int ScaledHeight() const;
  TViewPoint Origin() const;
  TViewPoint ScreenToPicture(TViewPoint screen) const;
  TViewPoint PictureToScreen(TViewPoint picture) const;

 private:
  void Refit();
  void Clamp();

  int FPicW = 1, FPicH = 1;
  int FViewW = 0, FViewH = 0;
  bool FEnlarge = false;
  bool FFit = true;
  double FZoom = 100;
  TViewPoint FScroll;
};

}  // namespace qv
