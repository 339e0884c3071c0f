// Code page 936 conversions: the strict encoder and the positions it cannot hold.
#include "base/text_codec.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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

// Decoding: every byte that does not start a character is one U+FFFD and decoding goes
// on with the next byte (the user-defined areas of the table count as invalid); and none
// of it needs the system's iconv modules, which some systems ship separately.
TEST(TextCodec, DecodingReplacesEachBadByteWithoutTheSystemsIconvModules) {
  setenv("GCONV_PATH", "/nonexistent-gconv-modules", 1);
  struct Case {
    const char* cp936;
    const char* utf8;
  } cases[] = {
      {"\xC3\xDC\xC2\xEB", "密码"},
      {"\x80", "\xE2\x82\xAC"},                                   // 0x80 is the euro sign
      {"a\xFF" "b\xB0", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},            // stray byte, cut character
      {"\x81\x20x", "\xEF\xBF\xBD x"},                             // a lead byte before ASCII
      {"\xA1\x40", "\xEF\xBF\xBD@"},                               // user-defined area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp936ToUtf8(c.cp936), c.utf8);
  }
  EXPECT_EQ(Utf8ToCp936("密码"), std::string("\xC3\xDC\xC2\xEB"));
  EXPECT_EQ(Utf8ToCp936Lossy("p\xC3\xA4ss\xF0\x9F\x99\x82"), "p?ss?");
  EXPECT_FALSE(Utf8ToCp936("\xEE\x80\x80"));  // U+E000, private use
}

}  // namespace
}  // namespace qv
