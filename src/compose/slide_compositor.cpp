#include "compose/slide_compositor.h"

#include "base/failure_guard.h"
#include "compose/colors.h"
#include "picture/picture_source.h"
#include "ui/effects/effect_table.h"

namespace qv {

void SetUpShowCanvas(TPictureCanvas& canvas, TColor background, bool smooth, bool enlargeSmall) {
  canvas.SetBackgroundColor(ColorFromTColor(background));
  canvas.SetZoomFilter(smooth ? TZoomFilter::Smooth : TZoomFilter::None);
  canvas.SetFitting(enlargeSmall);
  canvas.SetFitMode(true);
}

void PutSlidePicture(TPictureCanvas& canvas, const TPictureDocument* doc) {
  if (doc && doc->Facts.Decoded)
    canvas.SetPicture(doc->Image, doc->Facts);
  else
    canvas.Blank();
}

void ComposeSlide(TPictureCanvas& canvas, const TPictureDocument* doc,
                  const TSSExeSettings& settings, int osClass, TCaptionFont* fonts) {
  PutSlidePicture(canvas, doc);
  if (doc) ShowCaption(canvas, settings, doc->Facts, doc->Stored, osClass, fonts);
}

TFrameCompositor::TFrameCompositor(const TSSExeSettings& settings, int osClass, QSize size,
                                   TCaptionFont* fonts)
    : FSettings(settings), FOSClass(osClass), FFonts(fonts ? fonts : &FOwnFonts) {
  FCanvas.SetView(size, 1);
  SetUpShowCanvas(FCanvas, settings.SS_BColor, settings.SS_Smooth, settings.SS_Stretch);
}

QImage TFrameCompositor::Blank() {
  FCanvas.Blank();
  return FCanvas.Composition();
}

QImage TFrameCompositor::Slide(const TPictureDocument* doc) {
  // The screen shows the picture without its caption when the caption fails.
  SwallowFailures("TFrameCompositor::Slide",
                  [&] { ComposeSlide(FCanvas, doc, FSettings, FOSClass, FFonts); });
  return FCanvas.Composition();
}

void TFrameCompositor::Transition(int listNumber, const QImage& from, const QImage& to,
                                  double progress, uint32_t seed, QImage& out) {
  RenderEffectFrame(EffectCodeOfListNumber(listNumber), from, to, progress, seed, out);
}

}  // namespace qv
