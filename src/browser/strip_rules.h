// The thumbnail strip's drawing rules as plain geometry and texts: the frame of an item
// by its focus and selection, where a thumbnail picture lands in its frame, the size-and-
// type line, the shortened name, and which items are far enough off screen to skip.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The positions to decode ahead after moving from position 'from' to 'to' among count
// images: the next two in the direction of travel, then the ones behind (forwards when
// there was no move yet), three at most. Positions outside the images are left out.
std::vector<int> PreloadPositions(int from, int to, int count);

// Item cells: icon cells of 120 x 120 at a spacing of 138 x 133.
inline constexpr int kStripSpacingX = 138;
inline constexpr int kStripSpacingY = 133;
inline constexpr int kThumbBoxWidth = 120;  // the picture area and the name box
inline constexpr int kThumbBoxHeight = 90;
inline constexpr int kNameFitWidth = 120;   // a name this wide or less is shown whole
inline constexpr int kNameCutWidth = 115;   // a cut name with "..." stays within this
inline constexpr int kSizeLineRight = 115;  // the right-aligned texts of the size line end here

struct TIntRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
  bool operator==(const TIntRect&) const = default;
};

struct TFrameStyle {
  int R, G, B;
  int PenWidth;
  int Corner;  // width and height of the rounded corners
  bool operator==(const TFrameStyle&) const = default;
};
TFrameStyle ThumbFrameStyle(bool focused, bool selected);

// The frame rectangle inside an icon cell (shrunk by 4 on each side); empty (width 0)
// when the cell is less than 20 wide, and then nothing of the item is drawn.
TIntRect ThumbFrame(const TIntRect& iconCell);

// Where a bw x bh thumbnail is drawn in a frame: scaled to fit 120 x 90 (small ones
// enlarged too), centred, 5 in and 8 down from the frame's top left.
TIntRect ThumbPictureRect(int bw, int bh, int frameLeft, int frameTop);

// The size line under a thumbnail: "4000x3000" on the left and the type name on the
// right; only "N/A" on the right when a side is 0 or below.
struct TSizeLine {
  std::string Left;
  std::string Right;
};
TSizeLine ThumbSizeLine(int width, int height, int imageType);

// The 35 file type names of the "imagetype" codes 0 ... 34.
const std::vector<std::string>& TypeNames();
// The name of code, or "" outside the list.
std::string TypeName(int code);

// The name shown under a thumbnail, with textWidth measuring a text in the strip's
// font: the whole name when it fits 120 pixels, else the longest run of whole
// characters that with "..." fits 115, followed by "...". Empty when not even one
// character fits (the caller tries again at the next drawing).
std::string ShortenName(std::string_view name,
                        const std::function<int(std::string_view)>& textWidth);

// Whether an item whose cell starts at itemLeft is painted: only items from 200 pixels
// left of the view origin to the view's right edge are.
bool ThumbItemPainted(int itemLeft, int viewOrigin, int viewWidth);

}  // namespace qv
