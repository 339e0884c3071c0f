// The texts the browser writes about the current image: the information panel's
// values, the green fact line over the picture and the status line under the strip.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/caption_template.h"
#include "app/picture_facts.h"

namespace qv {

// The information panel's value texts for one image.
struct TInfoPanelTexts {
  std::string FileName;     // Info_FileName: the stored path
  std::string Size;         // Info_Size: "1,465 KB"
  std::string Attributes;   // Info_Attributes: "4000 x 3000 (12.00 MP)   24 位"
  std::string DateTime;     // Info_DateTime: "yyyy-mm-dd hh:nn:ss"
  std::string Description;  // Info_Description: the first JPEG comment, trimmed
  std::array<std::string, kExifGridRows> Grid;  // column 1 of the EXIF grid
};

// The grid's row labels (column 0).
const std::array<std::string, kExifGridRows>& ExifGridLabels();

TInfoPanelTexts InfoPanelTexts(const TPictureFacts& facts, const std::string& curFileName,
                               int64_t curFileSize, double curFileDateTime);

// width x height / 10^6 with two decimals and thousands separators ("12.00", "1,234.57").
std::string MegapixelText(int width, int height);
// The smallest whole number of kilobytes holding size bytes, with thousands separators.
std::string KilobyteText(int64_t size);
// A date-time value as "yyyy-mm-dd hh:nn:ss" (0 is 1899-12-30 00:00:00).
std::string FullDateTimeText(double t);

// The fact line drawn over the picture:
// " name  (w x h = 12.00MP  ,  1,465 KB) [ 3 / 25 ]   32%".
std::string FactLineText(const std::string& curFileName, int width, int height, int64_t curFileSize,
                         int curIndex, int imageCount, double zoom);

// The status line: "25 个文件 (38.6 MB)，  name [ 3 / 25 ]".
std::string StatusLineText(int imageCount, int64_t totalSize, const std::string& curFileName,
                           int curIndex);

}  // namespace qv
