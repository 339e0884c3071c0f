#include "picture/picture_makernote.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qv {

namespace {

// A directory entry: tag, type, count, then the value (up to 4 bytes) or its offset.
constexpr size_t kEntrySize = 12;
constexpr size_t kNextIfdSize = 4;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeSShort = 8;
// A directory holding more entries than this is not taken for one.
constexpr size_t kMaxEntries = 1000;

struct TReader {
  const uint8_t* P;
  size_t N;
  bool Big;
  uint16_t U16(size_t at) const {
    return Big ? uint16_t((P[at] << 8) | P[at + 1]) : uint16_t(P[at] | (P[at + 1] << 8));
  }
  uint32_t U32(size_t at) const {
    uint32_t a = P[at], b = P[at + 1], c = P[at + 2], d = P[at + 3];
    return Big ? (a << 24) | (b << 16) | (c << 8) | d : (d << 24) | (c << 16) | (b << 8) | a;
  }
};

// Bytes per value of the TIFF field types 1..13; 0 for an unknown type.
size_t TypeSize(uint16_t type) {
  static const uint8_t kSizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < 14 ? kSizes[type] : 0;
}

// A directory is plausible when its entries fit in the note and its first entry has a
// known field type.
bool Plausible(const TReader& r) {
  if (r.N < 2) return false;
  size_t n = r.U16(0);
  if (n == 0 || n > kMaxEntries || 2 + n * kEntrySize > r.N) return false;
  return TypeSize(r.U16(2 + 2)) != 0;
}

// Whether [pos, pos + len) lies inside the note and after the directory.
bool Inside(int64_t pos, uint64_t len, size_t tableEnd, size_t size) {
  return pos >= int64_t(tableEnd) && uint64_t(pos) <= size && len <= size - uint64_t(pos);
}

}  // namespace

TMakerNoteTag1 ReadMakerNoteTag1(const uint8_t* note, size_t size, bool bigEndian,
                                 std::optional<uint64_t> noteOffset) {
  TMakerNoteTag1 result;
  if (!note) return result;
  TReader r{note, size, bigEndian};
  if (!Plausible(r)) {
    r.Big = !bigEndian;
    if (!Plausible(r)) return result;
  }
  const size_t count = r.U16(0);
  // Where the directory ends: entries and the 4-byte link to a next directory (some
  // writers leave the link out, so values may start 4 bytes earlier).
  const size_t tableEnd = 2 + count * kEntrySize;
  const size_t dataStart = std::min(tableEnd + kNextIfdSize, size);

  // Find entry 1 and the lowest offset any out-of-line value is stored at.
  size_t entry1 = 0;
  uint64_t minOffset = std::numeric_limits<uint64_t>::max();
  for (size_t i = 0; i < count; ++i) {
    size_t at = 2 + i * kEntrySize;
    uint16_t tag = r.U16(at), type = r.U16(at + 2);
    uint64_t len = uint64_t(TypeSize(type)) * r.U32(at + 4);
    if (tag == 1 && entry1 == 0) entry1 = at;
    if (len > 4) minOffset = std::min<uint64_t>(minOffset, r.U32(at + 8));
  }
  if (entry1 == 0) return result;
  uint16_t type = r.U16(entry1 + 2);
  if (type != kTypeShort && type != kTypeSShort) return result;
  const uint32_t n = r.U32(entry1 + 4);
  const uint64_t len = uint64_t(n) * 2;

  size_t pos = entry1 + 8;  // the values, when they fit in the entry itself
  if (len > 4) {
    const int64_t stored = r.U32(entry1 + 8);
    std::optional<int64_t> base;  // position in the note = stored offset - base
    // A Canon footer names the note's original position, which the offsets count from.
    if (size >= tableEnd + 8) {
      const uint8_t* f = note + size - 8;
      bool ii = std::memcmp(f, "II*\0", 4) == 0, mm = std::memcmp(f, "MM\0*", 4) == 0;
      if (ii || mm) {
        TReader fr{note, size, mm};
        int64_t b = fr.U32(size - 4);
        if (Inside(stored - b, len, tableEnd, size)) base = b;
      }
    }
    // The note's own position, if the values then start right after the directory.
    if (!base && noteOffset && *noteOffset <= uint64_t(std::numeric_limits<uint32_t>::max())) {
      int64_t b = int64_t(*noteOffset);
      int64_t first = int64_t(minOffset) - b;
      if (first >= int64_t(tableEnd) && first <= int64_t(dataStart) + 8 &&
          Inside(stored - b, len, tableEnd, size))
        base = b;
    }
    // Otherwise re-base: the lowest offset is where the values start.
    if (!base) {
      int64_t b = int64_t(minOffset) - int64_t(dataStart);
      if (Inside(stored - b, len, tableEnd, size)) base = b;
    }
    if (!base) return result;
    pos = size_t(stored - *base);
  }
  result.Exists = true;
  result.Values.resize(n);
  for (uint32_t i = 0; i < n; ++i) result.Values[i] = r.U16(pos + size_t(i) * 2);
  return result;
}

}  // namespace qv
