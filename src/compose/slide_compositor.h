// The frame compositor of a show: the picture the viewer sees at any moment, drawn onto
// a picture canvas of any size. The slideshow window puts each slide on its view's
// canvas through these steps, and a show made into a video renders its frames through
// TFrameCompositor, which takes the same steps on a canvas of the video's size; the
// transition frames of both come from the one effect renderer
// (ui/effects/effect_table.h). Fitting, captions and effects exist once.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>

#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "compose/caption_render.h"
#include "compose/picture_canvas.h"

namespace qv {

struct TPictureDocument;

// Sets a canvas up the way a show draws: the background colour, the smooth or plain
// filter, pictures fitted and centred (small ones enlarged when enlargeSmall).
void SetUpShowCanvas(TPictureCanvas& canvas, TColor background, bool smooth, bool enlargeSmall);

// Puts the picture of a slide on the canvas: the document's picture, or the blank
// picture when it did not decode (or there is none).
void PutSlidePicture(TPictureCanvas& canvas, const TPictureDocument* doc);

// A slide at rest, as the show draws it: the picture, then its caption when the show
// has captions (ShowCaption). moving: the slide pans and zooms, and the canvas keeps
// every pixel of the document's picture (decoded for the deepest zoom) under the
// caption, which stays where the still picture has it. May throw as ShowCaption does.
void ComposeSlide(TPictureCanvas& canvas, const TPictureDocument* doc,
                  const TSSExeSettings& settings, int osClass, TCaptionFont* fonts,
                  bool moving = false);

// The move of a slide whose picture (upright pictureW x pictureH) stands on a screen of
// screen's size for durationMs: the rectangles stored with it (storedMotion, the text
// of app/slide_motion.h) when it has valid ones, else the default move, chosen by its
// record so that the player and a video of the show move it alike, and keeping the
// stored focus (the faces in the picture) in sight when there is one.
TSlideMotion SlideMotionOf(const std::string& storedMotion, int pictureW, int pictureH,
                           QSize screen, double durationMs, int32_t record);
TSlideMotion SlideMotionOf(const TStoredMotion& stored, int pictureW, int pictureH, QSize screen,
                           double durationMs, int32_t record);

// The frames of one show at one size (device pixels at a ratio of 1).
class TFrameCompositor {
 public:
  // settings are borrowed for the compositor's life; fonts: a caption font cache that
  // outlives it (null: one of its own).
  TFrameCompositor(const TSSExeSettings& settings, int osClass, QSize size,
                   TCaptionFont* fonts = nullptr);

  QSize Size() const { return FCanvas.ViewSize(); }
  // The blank screen a show starts from.
  QImage Blank();
  // A slide once its transition is over. A caption that cannot be drawn is left out
  // (and the failure logged), as on screen.
  QImage Slide(const TPictureDocument* doc);
  // A slide put on a canvas of its own (moving: ready to be drawn at any moment of its
  // move), for Draw.
  TPictureCanvas Prepare(const TPictureDocument* doc, bool moving);
  // The frame of a prepared slide showing part of its picture (none: at rest), drawn
  // into out (reused when it has the size and nothing else holds it).
  static void Draw(TPictureCanvas& slide, const std::optional<TMotionRect>& part, QImage& out);
  static QImage Draw(TPictureCanvas& slide, const std::optional<TMotionRect>& part) {
    QImage out;
    Draw(slide, part, out);
    return out;
  }
  // The frame of the transition with list number listNumber at progress (0 ... 1) from
  // one slide to the next; seed as RenderEffectFrame. out is reused between frames.
  static void Transition(int listNumber, const QImage& from, const QImage& to, double progress,
                         uint32_t seed, QImage& out);

 private:
  const TSSExeSettings& FSettings;
  int FOSClass;
  TPictureCanvas FCanvas;
  TCaptionFont FOwnFonts;
  TCaptionFont* FFonts;
};

}  // namespace qv
