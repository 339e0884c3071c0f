/*
 * Walks a JPEG's marker segments up to the first scan or the end marker, keeping the first comment
 * and the first frame header's precision and component count. There is no error result: damaged or
 * cut-off data ends the walk, and whatever was found until then is returned.
 */
#include "picture/picture_jpeg_scan.h"

namespace qv {

namespace {
constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kCom = 0xFE, kTem = 0x01;
constexpr uint8_t kDht = 0xC4, kJpg = 0xC8, kDac = 0xCC;

bool IsFrameMarker(uint8_t m) {
  return m >= 0xC0 && m <= 0xCF && m != kDht && m != kJpg && m != kDac;
}
bool IsStandalone(uint8_t m) {
  return m == kTem || (m >= 0xD0 && m <= 0xD7);
}
}  // namespace

TJpegHeader ScanJpegHeader(const uint8_t* d, size_t n) {
  TJpegHeader h;
  if (!d || n < 4 || d[0] != 0xFF || d[1] != kSoi) return h;
  size_t i = 2;
  while (i + 2 <= n) {
    if (d[i] != 0xFF) return h;  // not a marker: the header is damaged
    uint8_t m = d[i + 1];
    if (m == 0xFF) {  // fill byte before a marker
      ++i;
      continue;
    }
    i += 2;
    if (m == kEoi || m == kSos) return h;
    if (IsStandalone(m)) continue;
    if (i + 2 > n) return h;
    size_t len = size_t(d[i] << 8 | d[i + 1]);
    // len counts its own two bytes, so less than 2 is damage, and a segment must end within the
    // data.
    if (len < 2 || len > n - i) return h;
    const uint8_t* body = d + i + 2;
    size_t bodyLen = len - 2;
    if (m == kCom && !h.HasComment) {
      h.HasComment = true;
      h.Comment.assign(reinterpret_cast<const char*>(body), bodyLen);
    } else if (IsFrameMarker(m) && h.Components == 0 && bodyLen >= 6) {
      h.Precision = body[0];
      h.Components = body[5];
    }
    i += len;
  }
  return h;
}

}  // namespace qv
