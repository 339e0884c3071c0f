// The caption steps that act on the image view; the pixels are made in
// caption_render.cpp.
//
// The view counts picture pixels in screen (device) pixels: a fitted picture is as wide
// as ViewWidthPx. The caption's geometry is worked out in the window's own pixels (the
// picture's size divided by the device pixel ratio) and its bitmap drawn at the
// device's pixels, so on a high-density screen the caption keeps the size its author
// gave it and its text stays sharp. With a ratio of 1 both are the same.
#include <cmath>

#include "app/catalogue.h"
#include "show/window/caption_render.h"
#include "ui/image_view.h"

namespace qv {

void FitForCaption(TImageView& view, const TSSExeSettings& s) {
  const TCaptionFit fit = FitForCaptionSize(view.PictureWidth(), view.PictureHeight(),
                                            view.ViewWidthPx(), view.ViewHeightPx(), s.SS_Stretch);
  const TZoomFilter filter = s.SS_Smooth ? TZoomFilter::Smooth : TZoomFilter::None;
  view.SetCurrentLayer(0);
  // A picture already at the fitted size (fitted ahead) is not resampled again.
  if (fit.Kind == TCaptionFit::ToWidth && fit.Size != view.PictureWidth())
    view.ResampleToWidth(fit.Size, filter);
  else if (fit.Kind == TCaptionFit::ToHeight && fit.Size != view.PictureHeight())
    view.ResampleToHeight(fit.Size, filter);
}

void ComposeCaption(TImageView& view, const std::vector<std::string>& lines,
                    const TSSExeSettings& s, int osClass) {
  const qreal dpr = std::max<qreal>(1, view.devicePixelRatioF());
  const int w = std::max(1, int(std::lround(view.PictureWidth() / dpr)));
  const int h = std::max(1, int(std::lround(view.PictureHeight() / dpr)));
  std::optional<TCaptionLayer> layer = ComposeCaptionLayer(lines, s, w, h, osClass, dpr);
  if (view.LayerCount() > 1) view.RemoveLayer();
  if (layer) {
    const QPoint at(int(std::lround(layer->Position.x() * dpr)),
                    int(std::lround(layer->Position.y() * dpr)));
    view.AddLayer(layer->Bitmap, at, layer->Opacity / 255.0);
  }
  view.SetCurrentLayer(0);
}

void ShowCaption(TImageView& view, const TSSExeSettings& settings, const TMediaCatalogue& catalogue,
                 int osClass) {
  if (!settings.SS_UseText) return;
  // The template reads the picture's own upright size and facts (fitting leaves them
  // as they are).
  const std::vector<std::string> lines =
      ExpandCaptionLines(settings.SS_Text, view.Facts(), catalogue.CurFileName,
                         catalogue.CurFileDateTime, catalogue.CurExifDateTime);
  FitForCaption(view, settings);
  ComposeCaption(view, lines, settings, osClass);
}

}  // namespace qv
