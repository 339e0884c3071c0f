// Hex text <-> bytes for the module tests.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {

// Two digits make one byte, so an odd length throws, and empty text gives an empty vector. A pair
// such as "zz" makes std::stoul throw.
inline std::vector<uint8_t> FromHex(const std::string& hex) {
  if (hex.size() % 2) throw std::invalid_argument("odd hex length: " + hex);
  std::vector<uint8_t> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

// Upper case, high digit first: 0xAB gives "AB". Tests compare this as text.
inline std::string ToHex(const uint8_t* p, size_t n) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}
inline std::string ToHex(const std::vector<uint8_t>& v) {
  return ToHex(v.data(), v.size());
}

}  // namespace qv::test
