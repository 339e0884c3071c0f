// Explicit little-endian loads and stores. The file format is decoded field by field
// with these, never by casting a struct over a buffer.
#pragma once

#include <cstdint>
#include <cstring>

namespace qv {

inline uint16_t LoadLE16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE32u(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t LoadLE32(const uint8_t* p) {
  return int32_t(LoadLE32u(p));
}
inline uint64_t LoadLE64u(const uint8_t* p) {
  return uint64_t(LoadLE32u(p)) | (uint64_t(LoadLE32u(p + 4)) << 32);
}
inline int64_t LoadLE64(const uint8_t* p) {
  return int64_t(LoadLE64u(p));
}
inline double LoadLEDouble(const uint8_t* p) {
  uint64_t u = LoadLE64u(p);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void StoreLE64(uint8_t* p, uint64_t v) {
  StoreLE32(p, uint32_t(v));
  StoreLE32(p + 4, uint32_t(v >> 32));
}
inline void StoreLEDouble(uint8_t* p, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  StoreLE64(p, u);
}

}  // namespace qv
