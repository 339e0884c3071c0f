/*
 * Works out the caption's numbers in 64-bit integers and narrows them to int only on return, so
 * extreme offsets and sizes stop at the int limits. CaptionBitmapSize and CaptionLineTops walk the
 * same measured lines and must keep the same gaps, or text leaves the bitmap. PlaceCaption adds
 * the shadow margin itself, so it takes the bare bitmap size. Text goes separately: split,
 * expanded, split again. No function keeps state between calls.
 */
#include "show/caption_layout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/caption_template.h"

namespace qv {

namespace {

int Saturate(int64_t v) {
  return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

int CaptionShadowSize(bool shadow) {
  return shadow ? kCaptionShadowExtra : 0;
}

int CaptionWrapWidth(int pictureWidth, int position, int textX, bool shadow) {
  int64_t a = int64_t(pictureWidth) - kCaptionWrapMargin;
  switch (position) {
    case 0:
    case 4:
      a -= textX;
      break;
    case 1:
    case 3:
    case 5:
      // An offset moves the centre, so it costs room on both sides whatever its sign: width 800
      // with X = -20 leaves 792 - 40 = 752. Widening before doubling keeps the product from
      // overflowing.
      a -= std::llabs(2 * int64_t(textX));
      break;
    case 2:
    case 6:
      // A negative offset moves a right-anchored caption inwards, so adding it narrows the wrap.
      a += textX;
      break;
    default:
      break;
  }
  if (shadow) a -= 2;
  return Saturate(std::max<int64_t>(kCaptionMinWrap, a));
}

TCaptionPoint CaptionBitmapSize(const std::vector<TCaptionExtent>& lines) {
  int64_t wt = 0, ht = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) ht += kCaptionLineGap;
    wt = std::max<int64_t>(wt, lines[i].Right);
    ht += lines[i].Bottom;
  }
  return {Saturate(wt + kCaptionWrapMargin), Saturate(ht + kCaptionExtraHeight)};
}

// Extents of height 20 and 16 give tops 2 and 25; the text ends at 41 in a bitmap 45 high, which
// leaves the bottom margin of 4.
std::vector<int> CaptionLineTops(const std::vector<TCaptionExtent>& lines) {
  std::vector<int> tops;
  tops.reserve(lines.size());
  int64_t y = kCaptionTopMargin;
  for (const TCaptionExtent& line : lines) {
    tops.push_back(Saturate(y));
    y += int64_t(line.Bottom) + kCaptionLineGap;
  }
  return tops;
}

TCaptionPoint PlaceCaption(int W, int H, int w, int h, bool shadow, int position, int textX,
                           int textY) {
  const int64_t s = CaptionShadowSize(shadow);
  // Each size is halved before subtracting: W = 100 and w1 = 51 give 50 - 25 = 25, where halving
  // the difference would give 24.
  const int64_t w1 = int64_t(w) + s, h1 = int64_t(h) + s;
  // C++ integer division truncates towards zero, as the anchors want.
  const int64_t cx = int64_t(W) / 2 - w1 / 2, cy = int64_t(H) / 2 - h1 / 2;
  int64_t x = 0, y = 0;
  switch (position) {
    case 1:
      x = cx;
      break;
    case 2:
      x = W - w1;
      break;
    case 3:
      x = cx;
      y = cy;
      break;
    case 4:
      y = H - h1;
      break;
    case 5:
      x = cx;
      y = H - h1;
      break;
    case 6:
      x = W - w1;
      y = H - h1;
      break;
    default:
      break;  // 0 and anything unknown: top left
  }
  return {Saturate(x + textX), Saturate(y + textY)};
}

int CaptionOpacity(int trans) {
  if (trans <= 0) return 0;
  if (trans >= 100) return 255;
  const int n = trans * 255;
  int q = n / 100;
  const int r = n % 100;
  // A remainder of exactly 50 rounds up only from an odd quotient: 30 gives 7650, so 76 remainder
  // 50, and stays 76.
  if (r > 50 || (r == 50 && q % 2 == 1)) ++q;
  return q;
}

bool IsBlankCaptionText(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

std::vector<std::string> SplitCaptionLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(i, end - i));
    i = end;
    // CR is tried before LF, so CR LF counts as one break, while LF CR counts as two with an empty
    // line between.
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::vector<std::string> ExpandCaptionLines(const std::string& templateText,
                                            const TPictureFacts& facts,
                                            const std::string& curFileName, double curFileDateTime,
                                            double curExifDateTime) {
  std::string joined;
  for (const std::string& line : SplitCaptionLines(templateText)) joined += line + "\r\n";
  return SplitCaptionLines(
      ExpandCaption(joined, facts, curFileName, curFileDateTime, curExifDateTime));
}

TCaptionFit FitForCaptionSize(int wp, int hp, int wv, int hv, bool stretch) {
  if (wp <= 0 || hp <= 0 || wv <= 0 || hv <= 0) return {};
  if (wp <= wv && hp <= hv && !stretch) return {};
  // wp / wv > hp / hv, without rounding.
  if (int64_t(wp) * hv > int64_t(hp) * wv) return {TCaptionFit::ToWidth, wv};
  // Equal proportions end here too: 400 x 300 stretched into 800 x 600 compares 240000 with 240000
  // and takes height 600.
  return {TCaptionFit::ToHeight, hv};
}

}  // namespace qv
