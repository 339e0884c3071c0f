// Builds settings streams byte by byte for the settings record tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

class TStreamBuilder {
 public:
  // Signature, class name and object name.
  static TStreamBuilder Header(std::string_view className = "TSSExeSettings",
                               std::string_view objectName = "") {
    TStreamBuilder b;
    b.Raw("TPF0").Short(className).Short(objectName);
    return b;
  }
  TStreamBuilder& Raw(std::string_view s) {
    FBytes.insert(FBytes.end(), s.begin(), s.end());
    return *this;
  }
  TStreamBuilder& Bytes(std::initializer_list<uint8_t> b) {
    FBytes.insert(FBytes.end(), b.begin(), b.end());
    return *this;
  }
  TStreamBuilder& Short(std::string_view s) {
    FBytes.push_back(uint8_t(s.size()));
    return Raw(s);
  }
  TStreamBuilder& Le32(uint32_t v) {
    return Bytes({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  // Property name followed by the raw value bytes (type code first).
  TStreamBuilder& Prop(std::string_view name, std::string_view value) {
    return Short(name).Raw(value);
  }
  // End of properties and end of children.
  std::vector<uint8_t> End() {
    FBytes.push_back(0);
    FBytes.push_back(0);
    return FBytes;
  }
  std::vector<uint8_t> Bytes() const { return FBytes; }

 private:
  std::vector<uint8_t> FBytes;
};

// Value bytes: a type code followed by a payload given as a string.
inline std::string Val(uint8_t code, std::string_view payload = {}) {
  return std::string(1, char(code)) + std::string(payload);
}
inline std::string ShortStr(std::string_view s) {
  return std::string(1, char(s.size())) + std::string(s);
}
inline std::string Le32Str(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

}  // namespace qv::test
