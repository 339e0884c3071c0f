// The caption steps that act on a picture canvas (the slideshow's view, a video frame);
// the pixels are made in caption_render.cpp.
//
// The canvas counts picture pixels in screen (device) pixels: a fitted picture is as wide
// as ViewWidthPx. The caption's geometry is worked out in the window's own pixels (the
// picture's size divided by the device pixel ratio) and its bitmap drawn at the
// device's pixels, so on a high-density screen the caption keeps the size its author
// gave it and its text stays sharp. With a ratio of 1 both are the same.
#include "compose/caption_render.h"
#include "compose/picture_canvas.h"

namespace qv {

void FitForCaption(TPictureCanvas& view, const TSSExeSettings& s) {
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

void ComposeCaption(TPictureCanvas& view, const std::vector<std::string>& lines,
                    const TSSExeSettings& s, int osClass, TCaptionFont* fonts) {
  std::optional<TCaptionLayer> layer = ComposeCaptionLayer(
      lines, s, view.PictureWidth(), view.PictureHeight(), osClass, view.DevicePixelRatio(), fonts);
  if (view.LayerCount() > 1) view.RemoveLayer();
  if (layer) view.AddLayer(layer->Bitmap, layer->Position, layer->Opacity / 255.0);
  view.SetCurrentLayer(0);
}

void ShowCaption(TPictureCanvas& view, const TSSExeSettings& settings, const TPictureFacts& facts,
                 const TStoredImageFacts& stored, int osClass, TCaptionFont* fonts) {
  if (!settings.SS_UseText) return;
  // The template reads the picture's own upright size and facts (fitting leaves them
  // as they are).
  const std::vector<std::string> lines = ExpandCaptionLines(
      settings.SS_Text, facts, stored.FileName, stored.FileDateTime, stored.ExifDateTime);
  FitForCaption(view, settings);
  ComposeCaption(view, lines, settings, osClass, fonts);
}

}  // namespace qv
