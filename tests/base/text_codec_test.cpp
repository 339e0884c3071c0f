// Code page 936 conversions: the strict encoder and the positions it cannot hold.
#include "base/text_codec.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TextCodec, StrictEncodingReportsEveryCharacterWithoutACodePage936Form) {
  struct Case {
    const char* utf8;
    std::vector<size_t> bad;
  } cases[] = {
      {"plain ascii ?", {}},
      {"密码", {}},
      {"n\xC7\x9A l\xC7\x9C \xC7\x92 \xC3\xBC", {}},  // nǚ lǜ ǒ ü: pinyin letters
      {"\xE2\x82\xAC", {}},                           // €, byte 0x80
      {"p\xC3\xA4ssw\xC3\xB6rd", {2, 6}},             // pässwörd
      {"a\xF0\x9F\x99\x82"
       "b",
       {2}},                       // an emoji
      {"x\xFFy\xE5\xAF", {2, 4}},  // stray byte, cut sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp936Unencodable(c.utf8), c.bad);
    EXPECT_EQ(Utf8ToCp936(c.utf8).has_value(), c.bad.empty());
    if (c.bad.empty()) {
      EXPECT_EQ(Cp936ToUtf8(*Utf8ToCp936(c.utf8)), c.utf8);
    }
  }
}

}  // namespace
}  // namespace qv
