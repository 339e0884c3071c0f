/*
 * Turns an image's facts and its place in the list into the display strings of the browser. The
 * panel and the line over the picture both go through MegapixelText and KilobyteText, so they show
 * the same figures for the same image. Nothing here keeps state apart from the constant label
 * table. Positions come in counted from 0 and are shown counted from 1.
 */
#include "browser/info_texts.h"

#include <cmath>
#include <cstdio>

#include "app/kestrin_utils.h"
#include "base/date_time.h"

namespace qv {

const std::array<std::string, kExifGridRows>& ExifGridLabels() {
  // The order is the row order: each label stands beside the value with the same index in
  // TInfoPanelTexts::Grid.
  static const std::array<std::string, kExifGridRows> labels = {
      "品牌", "型号",     "软件",     "日期/时间", "曝光时间", "曝光程序", "曝光偏差",
      "F 数", "最大光圈", "ISO 速率", "闪光",      "焦距",     "测量模式"};
  return labels;
}

std::string MegapixelText(int width, int height) {
  // Hundredths of a megapixel, rounded half away from zero like the number formatter.
  const double mp = double(width) * double(height) / 1000.0 / 1000.0;
  // Rounding in whole hundredths lets a carry reach the whole part: 1999 x 1000 gives 199.9, which
  // becomes 200 and prints as "2.00".
  const int64_t hundredths = int64_t(std::llround(mp * 100));
  const int64_t whole = hundredths / 100, frac = hundredths % 100;
  char buf[8];
  std::snprintf(buf, sizeof buf, ".%02d", int(frac < 0 ? -frac : frac));
  return GroupThousands(std::to_string(whole < 0 ? -whole : whole)) + buf;
}

std::string KilobyteText(int64_t size) {
  if (size < 0) size = 0;
  // Adding 1023 before dividing rounds up: 1 and 1024 bytes give 1, 1025 gives 2, and 0 stays 0.
  return GroupThousands(std::to_string((size + 1023) / 1024));
}

std::string FullDateTimeText(double t) {
  const TDateTimeParts p = DecodeDateTime(t);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                p.Minute, p.Second);
  return buf;
}

TInfoPanelTexts InfoPanelTexts(const TPictureFacts& facts, const std::string& curFileName,
                               int64_t curFileSize, double curFileDateTime) {
  TInfoPanelTexts t;
  t.Grid = ExifGridValues(facts);
  t.FileName = curFileName;
  t.Attributes = std::to_string(facts.Width) + " x " + std::to_string(facts.Height) + " (" +
                 MegapixelText(facts.Width, facts.Height) + " MP)   " +
                 std::to_string(facts.BitsPerSample * facts.SamplesPerPixel) + " 位";
  t.Description = CommentText(facts);
  t.Size = KilobyteText(curFileSize) + " KB";
  t.DateTime = FullDateTimeText(curFileDateTime);
  return t;
}

// llrint takes a half to the even neighbour in the default rounding mode, so a zoom of 32.5 is
// shown as 32%.
std::string FactLineText(const std::string& curFileName, int width, int height, int64_t curFileSize,
                         int curIndex, int imageCount, double zoom) {
  return " " + curFileName + "  (" + std::to_string(width) + " x " + std::to_string(height) +
         " = " + MegapixelText(width, height) + "MP  ,  " + KilobyteText(curFileSize) + " KB) [ " +
         std::to_string(curIndex + 1) + " / " + std::to_string(imageCount) + " ]   " +
         std::to_string(std::llrint(zoom)) + "%";
}

std::string StatusLineText(int imageCount, int64_t totalSize, const std::string& curFileName,
                           int curIndex) {
  return std::to_string(imageCount) + " 个文件 (" + SizeToText(" ", totalSize) + ")，  " +
         curFileName + " [ " + std::to_string(curIndex + 1) + " / " + std::to_string(imageCount) +
         " ]";
}

}  // namespace qv
