/*
 * Turns stored colour numbers into QColor values, by unpacking their bytes or by a table lookup.
 */
#include "compose/colors.h"

#include <cstdint>
#include <iterator>

namespace qv {

namespace {

// Desktop defaults of the system colours 0 ... 30, 0xRRGGBB.
constexpr QRgb kSystemColors[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

}  // namespace

QColor ColorFromTColor(TColor c) {
  const uint32_t v = uint32_t(c);
  if (v & 0x80000000u) {
    const uint32_t n = v & 0xFFu;
    // 0x8000000F has the number 15 and gives 0xF0F0F0; numbers from 31 up give black.
    return QColor::fromRgb(n < std::size(kSystemColors) ? kSystemColors[n] : 0);
  }
  // Red is the lowest byte: 0x000080FF gives 255, 128, 0.
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

}  // namespace qv
