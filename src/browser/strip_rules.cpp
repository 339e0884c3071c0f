/*
 * Works out what the strip draws and which neighbours to decode ahead, as pure functions over
 * numbers and texts. An item's cell gives its frame, and the frame's top left in turn places the
 * thumbnail picture. Text width comes from a function the caller passes in, so no font is needed
 * here. The only lasting state is the list of type names, built at its first use.
 */
#include "browser/strip_rules.h"

#include <algorithm>
#include <cmath>

namespace qv {

std::vector<int> PreloadPositions(int from, int to, int count) {
  // A negative 'from' means no move yet and counts as forwards. With 10 images, going from 4 to 5
  // gives 6, 7, 4, while going from 8 to 9 finds nothing ahead and gives 8, 7.
  const int step = from >= 0 && to < from ? -1 : 1;
  std::vector<int> out;
  for (int p : {to + step, to + 2 * step, to - step, to - 2 * step})
    if (p >= 0 && p < count && p != to && out.size() < 3) out.push_back(p);
  return out;
}

TFrameStyle ThumbFrameStyle(bool focused, bool selected) {
  if (focused && selected) return {49, 106, 197, 5, 3};
  if (focused) return {160, 160, 160, 5, 3};
  if (selected) return {49, 106, 197, 2, 8};
  return {160, 160, 160, 1, 16};
}

TIntRect ThumbFrame(const TIntRect& iconCell) {
  if (iconCell.Width < 20) return {};
  return {iconCell.Left + 4, iconCell.Top + 4, iconCell.Width - 8, iconCell.Height - 8};
}

TIntRect ThumbPictureRect(int bw, int bh, int frameLeft, int frameTop) {
  if (bw <= 0 || bh <= 0) return {};
  // The smaller ratio fits both sides: 200 x 100 has 0.6 and 0.9, so it is drawn 120 x 60 and sits
  // 15 lower to be centred.
  const double s = std::min(double(kThumbBoxWidth) / bw, double(kThumbBoxHeight) / bh);
  const int dw = int(std::nearbyint(bw * s));
  const int dh = int(std::nearbyint(bh * s));
  return {frameLeft + 5 + (kThumbBoxWidth - dw) / 2, frameTop + 8 + (kThumbBoxHeight - dh) / 2, dw,
          dh};
}

const std::vector<std::string>& TypeNames() {
  // Built once from the one text of names separated by carriage returns.
  static const std::vector<std::string> names = [] {
    constexpr std::string_view text =
        "N/A\rTIFF\rGIF\rJPEG\rPCX\rBMP\rICO\rCUR\rPNG\rWMF\rEMF\rTGA\rPPM\rJP2\rJ2K\rAVIX\r"
        "WBMP\rPS\rPDF\rPSD\rCRW\rNEF\rCR2\rORF\rRAF\rDNG\rMRW\rPEF\rSRF\rARW\rAVI\rMPEG\r"
        "MPG\rWMV\rMOV";
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
      size_t cr = text.find('\r', start);
      // The last name has no separator behind it, so it runs to the end of the text and ends the
      // loop.
      out.emplace_back(text.substr(start, cr == std::string_view::npos ? cr : cr - start));
      if (cr == std::string_view::npos) break;
      start = cr + 1;
    }
    return out;
  }();
  return names;
}

std::string TypeName(int code) {
  const auto& names = TypeNames();
  return code >= 0 && size_t(code) < names.size() ? names[size_t(code)] : std::string();
}

TSizeLine ThumbSizeLine(int width, int height, int imageType) {
  if (width <= 0 || height <= 0) return {"", "N/A"};
  return {std::to_string(width) + "x" + std::to_string(height), TypeName(imageType)};
}

namespace {
// Length of the UTF-8 sequence starting with lead byte c (1 for a stray byte).
size_t SequenceLength(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}
}  // namespace

std::string ShortenName(std::string_view name,
                        const std::function<int(std::string_view)>& textWidth) {
  if (textWidth(name) <= kNameFitWidth) return std::string(name);
  // Ends of whole characters, so a cut never splits one.
  std::vector<size_t> ends;
  for (size_t i = 0; i < name.size();) {
    i = std::min(name.size(), i + SequenceLength(static_cast<unsigned char>(name[i])));
    ends.push_back(i);
  }
  // The longest run that fits, tried from the longest down (computed once per item).
  if (ends.empty()) return {};
  // lo counts the characters kept. It starts one short of the full name, which has already proved
  // too wide, and ends[lo - 1] is the byte where the cut falls.
  size_t lo = ends.size() - 1;
  while (lo > 0 && textWidth(std::string(name.substr(0, ends[lo - 1])) + "...") > kNameCutWidth)
    --lo;
  if (lo == 0) return {};
  return std::string(name.substr(0, ends[lo - 1])) + "...";
}

bool ThumbItemPainted(int itemLeft, int viewOrigin, int viewWidth) {
  return itemLeft >= viewOrigin - 200 && itemLeft <= viewOrigin + viewWidth;
}

}  // namespace qv
