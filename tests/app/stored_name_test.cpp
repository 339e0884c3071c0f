#include "app/stored_name.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::package {
namespace {

TEST(StoredName, TheRuleCountsCodePage936BytesAgainstTheFieldsDeclaredSize) {
  EXPECT_EQ(kStoredNameBytes, 255u);       // the declared size of "filename"
  const std::string han = "\xE5\x9B\xBE";  // 图: three bytes in UTF-8, two in code page 936
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string name;
    TNameFault fault;
  } cases[] = {
      {"a.jpg", TNameFault::None},
      {"day 1/a.jpg", TNameFault::None},
      {std::string(255, 'x'), TNameFault::None},
      {std::string(256, 'x'), TNameFault::TooLong},
      // 127 characters: 381 bytes of UTF-8 but 254 stored.
      {repeat(han, 127), TNameFault::None},
      {repeat(han, 127) + "x", TNameFault::None},
      {repeat(han, 128), TNameFault::TooLong},
      {"smile\xF0\x9F\x98\x80.jpg", TNameFault::NotCp936},  // no code page 936 form
      {std::string(10, '\xE5'), TNameFault::NotCp936},      // not UTF-8
  };
  for (const Case& c : cases)
    EXPECT_EQ(int(CheckStoredName(c.name)), int(c.fault)) << c.name.size() << " bytes";
}

}  // namespace
}  // namespace qv::package
