/*
 * Puts slides on picture canvases and renders the frames of a show from them. The compositor's
 * constructor sets up one canvas with size, background, filter and fitting, and Prepare copies it
 * for each slide, so one slide's picture and caption do not reach the next. A prepared canvas can
 * go through Draw again and again with another part of its picture. Transition needs no canvas: it
 * works on two finished images.
 */
#include "compose/slide_compositor.h"

#include "base/failure_guard.h"
#include "compose/colors.h"
#include "picture/picture_source.h"
#include "show/motion_curve.h"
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
                  const TSSExeSettings& settings, int osClass, TCaptionFont* fonts, bool moving) {
  // The picture has to come before the caption: SetPicture removes layer 1 and clears the motion.
  PutSlidePicture(canvas, doc);
  if (!doc) return;
  // A document that did not decode still gets here, so its caption is drawn over the blank
  // picture.
  ShowCaption(canvas, settings, doc->Facts, doc->Stored, osClass, fonts);
  // The caption step fits the picture to the screen; a moving slide needs the pixels
  // beyond that for its zoom. The geometry stays the fitted one.
  if (moving && doc->Facts.Decoded) canvas.SetRaster(doc->Image);
}

TSlideMotion SlideMotionOf(const std::string& storedMotion, int pictureW, int pictureH,
                           QSize screen, double durationMs, int32_t record) {
  return SlideMotionOf(ParseStoredMotion(storedMotion), pictureW, pictureH, screen, durationMs,
                       record);
}

TSlideMotion SlideMotionOf(const TStoredMotion& stored, int pictureW, int pictureH, QSize screen,
                           double durationMs, int32_t record) {
  // Stored rectangles win outright: screen, duration, record and focus count only for the
  // automatic move below.
  if (stored.Own) return {ProportionalRect(stored.Own->Start), ProportionalRect(stored.Own->End)};
  // One seed for every show: a picture moves alike wherever and whenever it is shown.
  constexpr uint32_t kMotionSeed = 0x51DE;
  return AutomaticMotion(pictureW, pictureH, screen.width(), screen.height(), durationMs,
                         kMotionSeed, int(record), stored.Focus);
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
  TPictureCanvas slide = Prepare(doc, false);
  return slide.Composition();
}

TPictureCanvas TFrameCompositor::Prepare(const TPictureDocument* doc, bool moving) {
  TPictureCanvas slide = FCanvas;
  // The screen shows the picture without its caption when the caption fails.
  SwallowFailures("TFrameCompositor::Prepare",
                  [&] { ComposeSlide(slide, doc, FSettings, FOSClass, FFonts, moving); });
  return slide;
}

void TFrameCompositor::Draw(TPictureCanvas& slide, const std::optional<TMotionRect>& part,
                            QImage& out) {
  // The part stays set on the slide until the next call; an empty one puts the picture back at
  // rest.
  slide.SetMotion(part);
  slide.Compose(out);
}

void TFrameCompositor::Transition(int listNumber, const QImage& from, const QImage& to,
                                  double progress, uint32_t seed, QImage& out) {
  RenderEffectFrame(EffectCodeOfListNumber(listNumber), from, to, progress, seed, out);
}

}  // namespace qv
