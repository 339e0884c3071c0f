// The caption steps that act on the image view; the pixels are made in
// caption_render.cpp.
#include "app/catalogue.h"
#include "show/window/caption_render.h"
#include "ui/image_view.h"

namespace qv {

void FitForCaption(TImageView& view, const TSSExeSettings& s) {
  const TCaptionFit fit = FitForCaptionSize(view.PictureWidth(), view.PictureHeight(), view.width(),
                                            view.height(), s.SS_Stretch);
  const TZoomFilter filter = s.SS_Smooth ? TZoomFilter::Smooth : TZoomFilter::None;
  view.SetCurrentLayer(0);
  if (fit.Kind == TCaptionFit::ToWidth && fit.Size != view.PictureWidth())
    view.ResampleToWidth(fit.Size, filter);
  else if (fit.Kind == TCaptionFit::ToHeight && fit.Size != view.PictureHeight())
    view.ResampleToHeight(fit.Size, filter);
}

void ComposeCaption(TImageView& view, const std::vector<std::string>& lines,
                    const TSSExeSettings& s, int osClass) {
  std::optional<TCaptionLayer> layer = ComposeCaptionLayer(
      lines, s, view.PictureWidth(), view.PictureHeight(), osClass, view.devicePixelRatioF());
  if (view.LayerCount() > 1) view.RemoveLayer();
  if (layer) view.AddLayer(layer->Bitmap, layer->Position, layer->Opacity / 255.0);
  view.SetCurrentLayer(0);
}

void ShowCaption(TImageView& view, const TSSExeSettings& settings, const TMediaCatalogue& catalogue,
                 int osClass) {
  if (!settings.SS_UseText) return;
  // The template reads the picture's own upright size and facts, which fitting leaves
  // as they are.
  const std::vector<std::string> lines =
      ExpandCaptionLines(settings.SS_Text, view.Facts(), catalogue.CurFileName,
                         catalogue.CurFileDateTime, catalogue.CurExifDateTime);
  FitForCaption(view, settings);
  ComposeCaption(view, lines, settings, osClass);
}

}  // namespace qv
