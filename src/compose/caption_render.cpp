// The caption's pixels: font, line layout, the text bitmap, the keyed layer and its
// shadow. The steps that touch the image view are in caption_view.cpp.
#include "compose/caption_render.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qv {

namespace {

// Font sizes beyond this many pixels are drawn at it.
constexpr int kMaxFontPixels = 4096;

// The device pixels that cover a logical length, at least 1. The small subtraction absorbs
// floating-point noise: 100 * 1.1 comes out just above 110 and would otherwise round up to 111,
// while 101 * 1.5 = 151.5 still becomes 152.
int DeviceSize(int logical, qreal dpr) {
  return std::max(1, int(std::ceil(logical * dpr - 1e-9)));
}

QTextOption CaptionTextOption() {
  QTextOption o(Qt::AlignLeft);
  o.setWrapMode(QTextOption::WordWrap);
  return o;
}

// Lays text out at the wrap width; returns the extent of all its lines, which are
// placed one below the other from y = 0.
QRect LayOut(QTextLayout& layout, int wrapWidth) {
  layout.setTextOption(CaptionTextOption());
  layout.setCacheEnabled(true);
  layout.beginLayout();
  qreal y = 0;
  int widest = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width is set before the height and text width are read, since it decides where the line
    // breaks.
    line.setLineWidth(wrapWidth);
    line.setPosition(QPointF(0, y));
    // Heights are rounded up, so each wrapped line starts on a whole pixel and none overlaps the
    // one above.
    y += std::ceil(line.height());
    // This can exceed the wrap width, because a long word is not broken.
    widest = std::max(widest, int(std::ceil(line.naturalTextWidth())));
  }
  layout.endLayout();
  return QRect(0, 0, widest, int(y));
}

}  // namespace

void SetFontSmoothing(QFont& font, bool on, int osClass) {
  if (osClass <= 4) return;
  font.setStyleStrategy(on ? QFont::PreferAntialias : QFont::NoAntialias);
}

QFont CaptionFont(const TSSExeSettings& s, int osClass) {
  QFont font;
  if (!s.SS_TextFont.empty()) font.setFamilies({QString::fromStdString(s.SS_TextFont)});
  font.setBold(s.SS_TextStyle.Contains(fsBold));
  font.setItalic(s.SS_TextStyle.Contains(fsItalic));
  font.setUnderline(s.SS_TextStyle.Contains(fsUnderline));
  font.setStrikeOut(s.SS_TextStyle.Contains(fsStrikeOut));
  // Size 0 keeps the default font's own size; a negative size counts by its magnitude.
  if (s.SS_TextSize != 0) {
    // Points at 96 dots per inch, rounded as the show's author saw them.
    const int64_t pt = std::llabs(int64_t(s.SS_TextSize));
    // Adding 36, half of 72, rounds to the nearest pixel: 11 points give 1092 / 72 = 15. The
    // 64-bit arithmetic keeps extreme sizes from overflowing before the cap applies, and 1 point
    // still gives 1 pixel.
    font.setPixelSize(int(std::min<int64_t>(kMaxFontPixels, (pt * 96 + 36) / 72)));
  }
  SetFontSmoothing(font, s.SS_TextShadow, osClass);
  return font;
}

const QFont& TCaptionFont::Of(const TSSExeSettings& s, int osClass) {
  // Holds each setting CaptionFont reads. A setting added there must be added here too, or a
  // change to it would keep returning the old font.
  TMadeFrom now{s.SS_TextFont, s.SS_TextStyle, s.SS_TextSize, s.SS_TextShadow, osClass};
  // Before the first call FMadeFrom is empty and so differs from any key, which makes the first
  // font.
  if (FMadeFrom != now) {
    FFont = CaptionFont(s, osClass);
    FMadeFrom = std::move(now);
  }
  return FFont;
}

TCaptionLineLayout::TCaptionLineLayout(const std::string& line, const QFont& font, int wrapWidth) {
  const QString text = QString::fromStdString(line);
  FBlank = IsBlankCaptionText(line);
  if (FBlank) {
    // A blank line takes one text line's height; what it holds is drawn as it is.
    FMeasure = std::make_unique<QTextLayout>(QStringLiteral(" "), font);
    FExtent = LayOut(*FMeasure, wrapWidth);
    // An empty line has nothing to draw, so FDraw stays null and Draw returns at once.
    if (!line.empty()) {
      FDraw = std::make_unique<QTextLayout>(text, font);
      // The extent is dropped, but the layout must still run: without it FDraw would have no lines
      // to draw.
      LayOut(*FDraw, wrapWidth);
    }
  } else {
    FMeasure = std::make_unique<QTextLayout>(text, font);
    FExtent = LayOut(*FMeasure, wrapWidth);
  }
}

// The destructor and the moves are defined here because the header only declares QTextLayout, and
// unique_ptr needs the complete type to delete it.
TCaptionLineLayout::~TCaptionLineLayout() = default;
TCaptionLineLayout::TCaptionLineLayout(TCaptionLineLayout&&) noexcept = default;
TCaptionLineLayout& TCaptionLineLayout::operator=(TCaptionLineLayout&&) noexcept = default;

void TCaptionLineLayout::Draw(QPainter& p, int left, int top, int right, int align) const {
  if (FBlank && !FDraw) return;
  const QTextLayout* layout = FBlank ? FDraw.get() : FMeasure.get();
  const int box = right - left;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    const int width = int(std::ceil(line.naturalTextWidth()));
    int x = left;
    switch (align & 3) {
      case 1:
      case 3:
        x = left + (box - width) / 2;
        break;
      case 2:
        x = right - width;
        break;
      default:
        break;
    }
    // The same top serves every line, since each one adds the vertical position LayOut gave it.
    line.draw(&p, QPointF(x, top));
  }
}

QRect MeasureCaptionLine(const std::string& line, const TSSExeSettings& s, int pictureWidth,
                         int osClass) {
  // The wrap width is worked out as in RenderCaption, so both break a line at the same places.
  const int wrap = CaptionWrapWidth(pictureWidth, s.SS_TextPosition, s.SS_TextX, s.SS_TextShadow);
  return TCaptionLineLayout(line, CaptionFont(s, osClass), wrap).Extent();
}

// Works in two passes: all lines are laid out first, because the bitmap's size depends on every
// extent, and then the same layouts are painted.
TCaptionBitmap RenderCaption(const std::vector<std::string>& lines, const TSSExeSettings& s,
                             int pictureWidth, int osClass, qreal dpr, TCaptionFont* fonts) {
  const QFont font = fonts ? fonts->Of(s, osClass) : CaptionFont(s, osClass);
  const int wrap = CaptionWrapWidth(pictureWidth, s.SS_TextPosition, s.SS_TextX, s.SS_TextShadow);
  std::vector<TCaptionLineLayout> layouts;
  std::vector<TCaptionExtent> extents;
  layouts.reserve(lines.size());
  extents.reserve(lines.size());
  for (const std::string& line : lines) {
    layouts.emplace_back(line, font, wrap);
    extents.push_back({layouts.back().Extent().width(), layouts.back().Extent().height()});
  }
  const TCaptionPoint size = CaptionBitmapSize(extents);
  // Both limits are inclusive: 16384 x 1024 is exactly the largest area and passes, one row more
  // throws. The check comes before the image is allocated.
  if (size.X > kMaxCaptionSide || size.Y > kMaxCaptionSide ||
      int64_t(size.X) * size.Y > kMaxCaptionArea)
    throw std::runtime_error("caption too large");

  TCaptionBitmap out;
  out.Width = size.X;
  out.Height = size.Y;
  out.Image = QImage(DeviceSize(size.X, dpr), DeviceSize(size.Y, dpr), QImage::Format_RGB32);
  if (out.Image.isNull()) throw std::runtime_error("caption bitmap not allocated");
  // Set before painting, so that the painter takes logical coordinates: at a ratio of 1.5 a 100 x
  // 20 caption has 150 x 30 pixels but is still drawn as 100 x 20.
  out.Image.setDevicePixelRatio(dpr);
  // Without a box this fill later serves as the key that ComposeCaptionLayer makes transparent.
  out.Image.fill(s.SS_TextBackground ? ColorFromTColor(s.SS_TextBackgroundColor)
                                     : QColor::fromRgb(kCaptionNoBoxFill));

  QPainter p(&out.Image);
  p.setFont(font);
  p.setPen(ColorFromTColor(s.SS_TextColor));
  const std::vector<int> tops = CaptionLineTops(extents);
  for (size_t i = 0; i < layouts.size(); ++i)
    layouts[i].Draw(p, kCaptionSideMargin, tops[i], size.X - kCaptionSideMargin, s.SS_TextAlign);
  return out;
}

void KeyCaptionPixels(QImage& image, QRgb key) {
  // The alpha of the key is dropped, so an opaque colour can be passed as it is.
  key &= 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Only an exact match is keyed; a glyph edge blended with the fill differs from it and
      // becomes opaque.
      const QRgb rgb = row[x] & 0xFFFFFF;
      row[x] = rgb == key ? rgb : (rgb | 0xFF000000u);
    }
  }
}

void AddCaptionShadow(QImage& image, qreal dpr) {
  const int w = image.width(), h = image.height();
  if (w == 0 || h == 0) return;
  const double sigma = dpr;
  // Three standard deviations to each side: 7 weights at a ratio of 1, 11 at 1.5.
  const int radius = int(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i)
    sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  // The weights must add up to 1, so that the inside of a large opaque area keeps alpha 255 after
  // the blur.
  for (double& k : kernel) k /= sum;

  // The alpha is copied out first, because the last loop overwrites the image while it still needs
  // the original values.
  std::vector<uint8_t> alpha(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = uint8_t(qAlpha(row[x]));
  }
  // Separable blur; what lies outside the bitmap counts as transparent.
  std::vector<double> across(size_t(w) * h, 0.0), blurred(size_t(w) * h, 0.0);
  // The horizontal pass. Blurring rows and then columns gives the same result as a square kernel
  // with 14 products per pixel instead of 49 at a ratio of 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 0;
      for (int k = -radius; k <= radius; ++k)
        if (x + k >= 0 && x + k < w) v += kernel[k + radius] * alpha[size_t(y) * w + x + k];
      across[size_t(y) * w + x] = v;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = 0;
      for (int k = -radius; k <= radius; ++k)
        if (y + k >= 0 && y + k < h) v += kernel[k + radius] * across[size_t(y + k) * w + x];
      blurred[size_t(y) * w + x] = v;
    }
  // One logical pixel in device pixels, never less than 1; a ratio of 1.5 gives 2.
  const int shift = std::max(1, int(std::lround(dpr)));
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // The shadow is fetched from up and to the left, which moves it right and down; the first
      // rows and columns have no source and get none.
      const int sx = x - shift, sy = y - shift;
      const int moved =
          sx < 0 || sy < 0 ? 0 : std::clamp(int(std::lround(blurred[size_t(sy) * w + sx])), 0, 255);
      const int own = alpha[size_t(y) * w + x];
      // The shadow only fills fully transparent pixels, so it never darkens the text or the box.
      if (own == 0 && moved != 0)
        row[x] = qRgba(0, 0, 0, moved);
      else
        row[x] = (row[x] & 0xFFFFFF) | (QRgb(own) << 24);
    }
  }
}

std::optional<TCaptionLayer> ComposeCaptionLayer(const std::vector<std::string>& lines,
                                                 const TSSExeSettings& s, int pictureWidth,
                                                 int pictureHeight, int osClass, qreal dpr,
                                                 TCaptionFont* fonts) {
  // A ratio below 1 counts as 1, which also keeps the divisions below away from zero.
  dpr = std::max<qreal>(1, dpr);
  // The geometry in the window's own pixels; the bitmap and the position in the
  // picture's (device) pixels.
  const int pw = std::max(1, int(std::lround(pictureWidth / dpr)));
  const int ph = std::max(1, int(std::lround(pictureHeight / dpr)));
  // Rendered before the blank test, so an oversized caption throws even when its text is blank.
  const TCaptionBitmap caption = RenderCaption(lines, s, pw, osClass, dpr, fonts);
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  // The lines are judged together: one visible line keeps the whole caption, blank lines included.
  if (IsBlankCaptionText(joined)) return std::nullopt;

  // The layer is larger than the caption by this much on the right and at the bottom, to give the
  // shadow room.
  const int sh = CaptionShadowSize(s.SS_TextShadow);
  const int w = caption.Width, h = caption.Height;
  TCaptionLayer layer;
  layer.Bitmap = QImage(DeviceSize(w + sh, dpr), DeviceSize(h + sh, dpr), QImage::Format_ARGB32);
  if (layer.Bitmap.isNull()) throw std::runtime_error("caption layer not allocated");
  layer.Bitmap.setDevicePixelRatio(dpr);
  // Without a box the key is the text bitmap's own fill, read off its top-left pixel.
  const QRgb key = s.SS_TextBackground ? (kCaptionBoxKey | 0xFF000000u)
                                       : (caption.Image.pixel(0, 0) | 0xFF000000u);
  // Filling with the key first makes whatever the clip leaves uncovered, the rounded corners and
  // the shadow's band, transparent once keyed.
  layer.Bitmap.fill(key);
  {
    // The block ends the painter before the pixels are changed directly below.
    QPainter p(&layer.Bitmap);
    QPainterPath clip;
    if (s.SS_TextRound)
      clip.addRoundedRect(QRectF(0, 0, w, h), kCaptionCornerEllipse / 2.0,
                          kCaptionCornerEllipse / 2.0);
    else
      clip.addRect(QRectF(0, 0, w, h));
    p.setClipPath(clip);
    p.drawImage(QPointF(0, 0), caption.Image);
  }
  // Keying comes before the shadow, which is built from the alpha it sets; the other way round,
  // the half-transparent shadow pixels would turn opaque.
  KeyCaptionPixels(layer.Bitmap, key);
  if (s.SS_TextShadow) AddCaptionShadow(layer.Bitmap, dpr);
  layer.Opacity = CaptionOpacity(s.SS_TextTrans);
  // Placed by the caption's size without the shadow's band; the function is told of the shadow
  // separately.
  const TCaptionPoint at =
      PlaceCaption(pw, ph, w, h, s.SS_TextShadow, s.SS_TextPosition, s.SS_TextX, s.SS_TextY);
  // Back to picture pixels: at a ratio of 1.5, a logical position of 10 becomes 15.
  layer.Position = dpr == 1 ? QPoint(at.X, at.Y)
                            : QPoint(int(std::lround(at.X * dpr)), int(std::lround(at.Y * dpr)));
  return layer;
}

}  // namespace qv
