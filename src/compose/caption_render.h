// The slideshow caption: the expanded template set in the show's font, on an optional
// (rounded) box, keyed to per-pixel transparency, with an optional soft shadow, placed
// at its anchor and put into layer 1 of the image view with the show's opacity.
//
// Most of the work is on plain QImages (RenderCaption, ComposeCaptionLayer), so it can
// be tested without a view; FitForCaption, ComposeCaption and ShowCaption are the thin
// steps that act on the picture canvas. The geometry is in show/caption_layout.h.
//
// Sizes and positions are picture pixels. With a device pixel ratio above 1 the bitmaps
// are drawn at the device's pixels (QImage::devicePixelRatio() says how many), so the
// text is sharp while its geometry stays the same.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/picture_facts.h"
#include "app/settings_record.h"
#include "app/stored_image.h"
#include "compose/colors.h"
#include "show/caption_layout.h"

class QPainter;
class QTextLayout;

namespace qv {

class TPictureCanvas;

// The caption font: the face SS_TextFont (matched by fontconfig; an unknown face falls
// back to its usual substitute without a word), the styles of SS_TextStyle, and
// SS_TextSize points at 96 dots per inch whatever the screen's resolution, then
// SetFontSmoothing(SS_TextShadow).
QFont CaptionFont(const TSSExeSettings& s, int osClass);

// The caption font of the settings it was last asked for, made again only when one of
// the settings it is made of (face, styles, size, shadow) or the OS class changes. A
// window keeps one for as long as it draws captions, so a caption per picture does not
// make its font anew.
class TCaptionFont {
 public:
  // CaptionFont(s, osClass); the reference holds until the next call.
  const QFont& Of(const TSSExeSettings& s, int osClass);

 private:
  struct TMadeFrom {
    std::string Face;
    TFontStyles Style;
    int32_t Size = 0;
    bool Shadow = false;
    int OSClass = 0;
    bool operator==(const TMadeFrom&) const = default;
  };
  std::optional<TMadeFrom> FMadeFrom;
  QFont FFont;
};

// Antialiased glyphs (on) or plain ones (off), only when osClass is above 4; otherwise
// the font keeps the system's default quality.
void SetFontSmoothing(QFont& font, bool on, int osClass);

// One caption line laid out once at a wrap width, with word wrapping (a word longer
// than the width stays whole) and no prefix processing. The same layout gives the
// extent and draws, so measuring and drawing break at the same places. A line that is
// blank after trimming blanks and control characters measures as a single blank.
class TCaptionLineLayout {
 public:
  TCaptionLineLayout(const std::string& line, const QFont& font, int wrapWidth);
  ~TCaptionLineLayout();
  TCaptionLineLayout(TCaptionLineLayout&&) noexcept;
  TCaptionLineLayout& operator=(TCaptionLineLayout&&) noexcept;

  // (0, 0) to (widest wrapped line, height of all wrapped lines).
  QRect Extent() const { return FExtent; }
  // Draws the line into the box (left, top, right; as high as Extent), each wrapped
  // line aligned by align: 0 left, 1 centred, 2 right (of the low two bits, 3 counts as
  // centred).
  void Draw(QPainter& p, int left, int top, int right, int align) const;

 private:
  std::unique_ptr<QTextLayout> FMeasure;  // what the extent comes from
  std::unique_ptr<QTextLayout> FDraw;     // only for blank lines: the text as it is
  QRect FExtent;
  bool FBlank = false;
};

// The rectangle one line needs at the caption's wrap width on a picture pictureWidth
// wide (CaptionWrapWidth).
QRect MeasureCaptionLine(const std::string& line, const TSSExeSettings& s, int pictureWidth,
                         int osClass);

// The caption bitmap: its size (logical) and the pixels (RGB32, devicePixelRatio set).
struct TCaptionBitmap {
  QImage Image;
  int Width = 0;
  int Height = 0;
};

// The largest caption bitmap side and area (logical pixels); a caption beyond them
// fails instead of allocating without bound.
inline constexpr int kMaxCaptionSide = 16384;
inline constexpr int64_t kMaxCaptionArea = int64_t(1) << 24;

// Builds the caption bitmap for the expanded lines on a picture pictureWidth wide:
// (widest line + 8) x (all lines, 3 apart, + 6), filled with the box colour (or
// RGB(48, 50, 52) without a box), each line drawn untrimmed at its top in the colour
// SS_TextColor between the side margins of 3. Throws std::runtime_error when the
// bitmap would be larger than kMaxCaptionSide or kMaxCaptionArea. The font comes from
// fonts when given, else it is made for this caption.
TCaptionBitmap RenderCaption(const std::vector<std::string>& lines, const TSSExeSettings& s,
                             int pictureWidth, int osClass, qreal dpr = 1,
                             TCaptionFont* fonts = nullptr);

// Makes every pixel of an ARGB32 image whose RGB is key fully transparent and every
// other pixel fully opaque.
void KeyCaptionPixels(QImage& image, QRgb key);

// The soft shadow: the alpha channel blurred (standard deviation 1 logical pixel),
// moved one logical pixel right and down; where the original alpha was 0 and the moved
// one is not, the pixel turns black with that alpha; elsewhere the original alpha
// stays. ARGB32 only.
void AddCaptionShadow(QImage& image, qreal dpr = 1);

// What goes into the view's layer 1.
struct TCaptionLayer {
  QImage Bitmap;      // ARGB32, (w + s) x (h + s) logical pixels, devicePixelRatio set
  QPoint Position;    // top-left corner on the picture, in picture pixels
  int Opacity = 255;  // 0 ... 255
};

// The caption layer of the expanded lines on a picture pictureWidth x pictureHeight
// pixels shown one picture pixel to one device pixel, or nothing when the text is
// blank (empty after trimming blanks and control characters). The geometry is worked
// out on the picture's size in the window's own pixels (divided by dpr, at least 1)
// and scaled back, so a caption looks the same size on any screen; with dpr 1 picture
// and window pixels are the same. Throws as RenderCaption does (fonts as there).
std::optional<TCaptionLayer> ComposeCaptionLayer(const std::vector<std::string>& lines,
                                                 const TSSExeSettings& s, int pictureWidth,
                                                 int pictureHeight, int osClass, qreal dpr = 1,
                                                 TCaptionFont* fonts = nullptr);

// ---- steps on the canvas (the slideshow's view, a video frame) ----

// Resamples the view's picture (layer 0) to fit the view when it is larger than the
// view or when SS_Stretch is on, with the smooth filter when SS_Smooth is on. A picture
// that already fits (decode-ahead may deliver it fitted) is left alone.
void FitForCaption(TPictureCanvas& view, const TSSExeSettings& s);

// Replaces the view's caption layer by the one of these lines, or removes it when the
// text is blank. Layer 0 is current afterwards. May throw (see RenderCaption).
void ComposeCaption(TPictureCanvas& view, const std::vector<std::string>& lines,
                    const TSSExeSettings& s, int osClass, TCaptionFont* fonts = nullptr);

// The slideshow's caption step, called after the current picture is loaded into the
// view and before its transition runs: with SS_UseText on, fits the picture
// (FitForCaption), expands SS_Text for it (the picture's facts and its record's file
// name and dates, both from the picture's document) and composes the caption layer
// (ComposeCaption); with SS_UseText off it does nothing. It may throw; the caller's
// guard then skips the rest of the picture's steps. The window's font cache goes in
// fonts (see TCaptionFont).
void ShowCaption(TPictureCanvas& view, const TSSExeSettings& settings, const TPictureFacts& facts,
                 const TStoredImageFacts& stored, int osClass, TCaptionFont* fonts = nullptr);

}  // namespace qv
