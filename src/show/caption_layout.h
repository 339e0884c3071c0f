// The slideshow caption's geometry, in plain integers: how wide its lines may wrap, how
// big its bitmap and its layer are, where the layer sits on the picture, how opaque it
// is, and whether the picture is first fitted to the view. The Qt side
// (compose/caption_render.h) measures and draws the text; everything it places goes
// through these functions, so the numbers can be tested without a font.
//
// All sizes are picture pixels, which are screen pixels once the picture is fitted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/picture_facts.h"
#include "app/settings_record.h"

namespace qv {

// ---- fixed values of the caption's look ----
inline constexpr int kCaptionWrapMargin = 8;   // off the picture width; onto the widest line
inline constexpr int kCaptionMinWrap = 100;    // narrowest wrap width
inline constexpr int kCaptionSideMargin = 3;   // left and right margin of the text block
inline constexpr int kCaptionLineGap = 3;      // between two template lines
inline constexpr int kCaptionTopMargin = 2;    // the bottom margin is 4
inline constexpr int kCaptionExtraHeight = 6;  // bitmap height over the text height
inline constexpr int kCaptionShadowExtra = 3;  // layer growth and wrap loss with a shadow
inline constexpr uint32_t kCaptionNoBoxFill = 0x303234;  // RGB(48, 50, 52), 0xRRGGBB
inline constexpr uint32_t kCaptionBoxKey = 0x010B6F;     // RGB(1, 11, 111), 0xRRGGBB
inline constexpr int kCaptionCornerEllipse = 5;          // corner ellipse width and height

struct TCaptionPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TCaptionPoint&) const = default;
};

// What one line of text needs once wrapped: the width of its widest wrapped line and
// the height of all its wrapped lines.
struct TCaptionExtent {
  int Right = 0;
  int Bottom = 0;
};

// 3 with the shadow on, else 0: the layer is that much wider and higher than the text
// bitmap.
int CaptionShadowSize(bool shadow);

// The width a caption line may wrap at on a picture pictureWidth wide: width - 8, less
// the offset by anchor (0, 4: - X; 1, 3, 5: - |2X|; 2, 6: + X; others unchanged), 2 less
// with the shadow, and never below 100. Saturates instead of overflowing.
int CaptionWrapWidth(int pictureWidth, int position, int textX, bool shadow);

// The caption bitmap's size for the measured lines, in order: the widest line + 8 by
// the heights of all lines, 3 apart, + 6. No line gives 8 x 6.
TCaptionPoint CaptionBitmapSize(const std::vector<TCaptionExtent>& lines);

// The top of each line inside the bitmap: 2 for the first, each next one 3 below the
// bottom of the one before.
std::vector<int> CaptionLineTops(const std::vector<TCaptionExtent>& lines);

// The layer's top-left corner on a picture W x H for a bitmap w x h (before the shadow
// margin s is added): the anchor of the table below, then the offset added.
//   0 top left, 1 top centre, 2 top right, 3 centre, 4 bottom left, 5 bottom centre,
//   6 bottom right; centres use integer division towards zero. Any other anchor is
//   taken as top left. Saturates instead of overflowing.
TCaptionPoint PlaceCaption(int W, int H, int w, int h, bool shadow, int position, int textX,
                           int textY);

// The layer opacity 0 ... 255 of SS_TextTrans percent: trans * 255 / 100, halves to even
// (50 -> 128, 10 -> 26); values outside 0 ... 100 give 0 or 255.
int CaptionOpacity(int trans);

// Whether the text is empty once blanks and control characters (codes up to 32) are
// trimmed from both ends.
bool IsBlankCaptionText(std::string_view text);

// Splits a text into lines at CR LF, CR or LF. A final line break ends the last line
// and adds no empty one; "" gives no line at all.
std::vector<std::string> SplitCaptionLines(std::string_view text);

// The caption lines of the picture just loaded: SS_Text split into lines, joined again
// with CR LF after each, expanded for the picture (its facts, the stored file name and
// dates) and split again, so a value holding line breaks gives more lines.
std::vector<std::string> ExpandCaptionLines(const std::string& templateText,
                                            const TPictureFacts& facts,
                                            const std::string& curFileName, double curFileDateTime,
                                            double curExifDateTime);

// How a picture is fitted to the view before its caption is composed.
struct TCaptionFit {
  enum TKind { None, ToWidth, ToHeight } Kind = None;
  int Size = 0;  // the new width (ToWidth) or height (ToHeight)
  bool operator==(const TCaptionFit&) const = default;
};

// A picture wp x hp in a view wv x hv: nothing when it fits and stretch is off (or the
// view or the picture has no area); otherwise to the view's width when wp / wv > hp / hv
// (compared exactly), else to its height.
TCaptionFit FitForCaptionSize(int wp, int hp, int wv, int hv, bool stretch);

}  // namespace qv
