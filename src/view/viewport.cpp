/*
 * Keeps the zoom and scroll of a picture in a view and converts points between the two. A change
 * of size ends in Refit while fit mode is on and in Clamp otherwise, so the scroll follows the new
 * sizes. Origin derives the picture's corner from that state, and both point conversions start
 * from it.
 */
#include "view/viewport.h"

#include <algorithm>
#include <cmath>

#include "view/fit_rule.h"

namespace qv {

void TViewport::SetPicture(int width, int height) {
  FPicW = std::max(1, width);
  FPicH = std::max(1, height);
  if (FFit)
    Refit();
  else
    Clamp();
}

void TViewport::SetView(int width, int height) {
  FViewW = std::max(0, width);
  FViewH = std::max(0, height);
  if (FFit)
    Refit();
  else
    Clamp();
}

void TViewport::SetFitting(bool enlargeSmall) {
  FEnlarge = enlargeSmall;
  if (FFit) Refit();
}

void TViewport::SetFitMode(bool on) {
  FFit = on;
  if (on) Refit();
}

void TViewport::Refit() {
  double zoom = 100;
  // A picture that fits stays at 100 unless FEnlarge is on: 640 x 480 in 1920 x 1080 then gets
  // 225. An empty view also leaves 100.
  if (FViewW >= 1 && FViewH >= 1 && (FPicW > FViewW || FPicH > FViewH || FEnlarge))
    zoom = FitPercent(FPicW, FPicH, FViewW, FViewH);
  FZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  FScroll = {};
}

void TViewport::SetZoomScroll(double percent, TViewPoint scroll) {
  if (!std::isfinite(percent) || percent <= 0) return;
  FZoom = std::clamp(percent, kMinZoom, kMaxZoom);
  FScroll = scroll;
  Clamp();
}

void TViewport::Clamp() {
  const double maxX = std::max(0, ScaledWidth() - FViewW);
  const double maxY = std::max(0, ScaledHeight() - FViewH);
  // std::clamp would let a NaN through, so it is replaced first.
  const double x = std::isfinite(FScroll.X) ? FScroll.X : 0;
  const double y = std::isfinite(FScroll.Y) ? FScroll.Y : 0;
  FScroll = {std::round(std::clamp(x, 0.0, maxX)), std::round(std::clamp(y, 0.0, maxY))};
}

void TViewport::ZoomAt(double percent, TViewPoint at) {
  if (!std::isfinite(percent) || percent <= 0) return;
  percent = std::clamp(percent, kMinZoom, kMaxZoom);
  // Taken before the zoom changes, since it uses the current one. With picture point 300 under
  // screen point 100, going to 200 percent scrolls to 300 * 2 - 100 = 500.
  const TViewPoint pic = ScreenToPicture(at);
  FFit = false;
  SetZoomScroll(percent, {pic.X * percent / 100 - at.X, pic.Y * percent / 100 - at.Y});
}

bool TViewport::ZoomToRect(double x, double y, double w, double h) {
  // Negated so that a NaN side is refused too.
  if (!(w > 2) || !(h > 2)) return false;
  const double factor = std::min(FViewW / w, FViewH / h);
  const double percent = std::clamp(FZoom * factor, kMinZoom, kMaxZoom);
  const TViewPoint centre = ScreenToPicture({x + w / 2, y + h / 2});
  FFit = false;
  const double z = percent / 100;
  SetZoomScroll(percent, {centre.X * z - FViewW / 2.0, centre.Y * z - FViewH / 2.0});
  return true;
}

int TViewport::ScaledWidth() const {
  return ScaledLength(FPicW, FZoom);
}

int TViewport::ScaledHeight() const {
  return ScaledLength(FPicH, FZoom);
}

TViewPoint TViewport::Origin() const {
  const int sw = ScaledWidth(), sh = ScaledHeight();
  // Whole pixels: a side of 50 in a view of 101 starts at 25.
  return {sw <= FViewW ? (FViewW - sw) / 2 : -FScroll.X,
          sh <= FViewH ? (FViewH - sh) / 2 : -FScroll.Y};
}

TViewPoint TViewport::ScreenToPicture(TViewPoint screen) const {
  const TViewPoint o = Origin();
  const double z = FZoom / 100;
  return {(screen.X - o.X) / z, (screen.Y - o.Y) / z};
}

TViewPoint TViewport::PictureToScreen(TViewPoint picture) const {
  const TViewPoint o = Origin();
  const double z = FZoom / 100;
  return {o.X + picture.X * z, o.Y + picture.Y * z};
}

}  // namespace qv
