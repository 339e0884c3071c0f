// Decoding the show settings stream: accepted value codes, identifiers, failures and
// damaged input.
#include <gtest/gtest.h>

#include <functional>

#include "app/settings_record.h"
#include "app/settings_stream_builder.h"

namespace qv {
namespace {

using test::Le32Str;
using test::ShortStr;
using test::TStreamBuilder;
using test::Val;
using namespace std::string_literals;

// Feeds hand-built settings streams to ReadSettingsRecord and compares the decoded record, or
// expects ESettingsError. Accepted streams are compared as whole records, so a value that lands in
// the wrong field fails as well. The tests move from the smallest valid stream through the value
// codes for each property type to wrong types, cut or overlong data and undecodable text.
// Structural damage rejects the stream, while undecodable characters inside a well-formed text are
// only replaced.
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";  // "中文" in code page 936
const std::string kUtf16Slide = "\x7B\x5E\x6F\x70";  // "幻灯" as UTF-16LE

// Wraps a single property in an otherwise empty stream. The value must already hold its type code
// and payload, as Val makes it; nothing here checks that the two agree, which lets tests pass
// mismatched ones.
TSSExeSettings ReadOne(std::string_view prop, const std::string& value) {
  return ReadSettingsRecord(TStreamBuilder::Header().Prop(prop, value).End());
}

TEST(SettingsReader, ExampleOf38BytesSetsOnlyStartupPage) {
  const std::vector<uint8_t> bytes = TStreamBuilder::Header().Prop("SS_StartupPage", Val(9)).End();
  // The 38 bytes are 4 for the signature, 15 for the class name with its length, 1 for the empty
  // object name, 15 for the property name with its length, 1 for the value code and 2 end markers.
  ASSERT_EQ(bytes.size(), 38u);
  TSSExeSettings expected;
  expected.SS_StartupPage = true;
  EXPECT_EQ(ReadSettingsRecord(bytes), expected);
}

TEST(SettingsReader, EmptyPropertyListGivesAllZeroRecord) {
  EXPECT_EQ(ReadSettingsRecord(TStreamBuilder::Header().End()), TSSExeSettings{});
  // Class name letter case, trailing bytes after the stream and a prefix are accepted.
  auto withPrefix = [](std::initializer_list<uint8_t> prefix) {
    // The prefix sits between the signature and the class name. In the calls below 0xF1 stands
    // alone, while 0xF2 and 0xF6 are followed by an integer in the ordinary value form: code 2
    // with one byte, or code 4 with four.
    return TStreamBuilder().Raw("TPF0").Bytes(prefix).Short("tssexesettings").Short("").End();
  };
  EXPECT_EQ(ReadSettingsRecord(withPrefix({0xF1})), TSSExeSettings{});
  EXPECT_EQ(ReadSettingsRecord(withPrefix({0xF2, 2, 5})), TSSExeSettings{});
  EXPECT_EQ(ReadSettingsRecord(withPrefix({0xF6, 4, 1, 0, 0, 0})), TSSExeSettings{});
  auto trailing = TStreamBuilder::Header().End();
  trailing.push_back(0x55);
  EXPECT_EQ(ReadSettingsRecord(trailing), TSSExeSettings{});
}

// One accepted value and its effect. Expect changes just the fields the value should set; an empty
// one states that the property is read and has no effect, as for Tag, Left and Top.
struct TAcceptCase {
  const char* Label;
  const char* Prop;
  std::string Value;
  std::function<void(TSSExeSettings&)> Expect;  // applied to a zero record
};

TEST(SettingsReader, AcceptedValueCodesPerType) {
  // 300 bytes do not fit the one-byte length of a code 6 text, whose limit is 255, so this text
  // needs the four-byte length of code 12.
  const std::string s300(300, 'd');
  // Integers are signed and little-endian: 2C 01 is 300 and a single FF is -1. The length after
  // code 18 counts UTF-16 units, so 2 covers four bytes, while after code 20 it counts bytes, so
  // the same two characters need 6. Payloads with a zero byte inside use the s suffix, since a
  // plain literal would end there.
  const TAcceptCase cases[] = {
      {"int8", "SS_DelayTime", Val(2, "\xFF"), [](auto& r) { r.SS_DelayTime = -1; }},
      {"int16 lower-case name", "ss_delaytime", Val(3, "\x2C\x01"),
       [](auto& r) { r.SS_DelayTime = 300; }},
      {"int16 negative", "SS_TextX", Val(3, "\x00\x80"s), [](auto& r) { r.SS_TextX = -32768; }},
      {"int32", "SS_TextY", Val(4, Le32Str(uint32_t(-100000))),
       [](auto& r) { r.SS_TextY = -100000; }},
      {"true", "SS_UseRepeat", Val(9), [](auto& r) { r.SS_UseRepeat = true; }},
      {"ident True", "SS_UseText", Val(7, ShortStr("tRUE")), [](auto& r) { r.SS_UseText = true; }},
      {"colour int", "SS_TextColor", Val(2, "\x05"), [](auto& r) { r.SS_TextColor = 5; }},
      {"colour system int", "FullBKColor", Val(4, Le32Str(0x80000005)),
       [](auto& r) { r.FullBKColor = TColor(0x80000005); }},
      {"colour lower case", "SS_BColor", Val(7, ShortStr("clred")),
       [](auto& r) { r.SS_BColor = 0x0000FF; }},
      {"colour upper case system", "SS_BColor", Val(7, ShortStr("CLBTNFACE")),
       [](auto& r) { r.SS_BColor = TColor(0x8000000F); }},
      {"colour clNone", "SS_TextBackgroundColor", Val(7, ShortStr("clNone")),
       [](auto& r) { r.SS_TextBackgroundColor = 0x1FFFFFFF; }},
      {"styles skip unknown", "SS_TextStyle",
       Val(11, ShortStr("fsBold") + ShortStr("fsHeavy") + '\0'),
       [](auto& r) { r.SS_TextStyle.Include(fsBold); }},
      {"styles any case", "SS_TextStyle",
       Val(11, ShortStr("FSSTRIKEOUT") + ShortStr("fsitalic") + '\0'),
       [](auto& r) {
         // The stream names strikeout first; the result is a set, so the order of the names does
         // not matter.
         r.SS_TextStyle.Include(fsItalic);
         r.SS_TextStyle.Include(fsStrikeOut);
       }},
      {"empty set", "SS_TextStyle", Val(11, std::string(1, '\0')), [](auto&) {}},
      {"text code 6 cp936", "SS_Caption", Val(6, ShortStr(kGbkChinese)),
       [](auto& r) { r.SS_Caption = "中文"; }},
      {"text code 12, 300 bytes", "SS_Description", Val(12, Le32Str(300) + s300),
       [&](auto& r) { r.SS_Description = s300; }},
      {"text code 18", "SS_Caption", Val(18, Le32Str(2) + kUtf16Slide),
       [](auto& r) { r.SS_Caption = "幻灯"; }},
      {"text code 20", "SS_EffectList", Val(20, Le32Str(4) + "1\r\n2"),
       [](auto& r) { r.SS_EffectList = "1\r\n2"; }},
      {"wide code 6 cp936", "SS_Text", Val(6, ShortStr(kGbkChinese)),
       [](auto& r) { r.SS_Text = "中文"; }},
      {"wide code 12", "SS_TextFont", Val(12, Le32Str(5) + "Arial"),
       [](auto& r) { r.SS_TextFont = "Arial"; }},
      {"wide code 18", "SS_TextFont", Val(18, Le32Str(2) + "\x8B\x5B\x53\x4F"),
       [](auto& r) { r.SS_TextFont = "宋体"; }},
      {"wide code 20", "SS_Text", Val(20, Le32Str(6) + "幻灯"),
       [](auto& r) { r.SS_Text = "幻灯"; }},
      {"Name", "Name", Val(6, ShortStr("Settings_1")), [](auto& r) { r.Name = "Settings_1"; }},
      {"Tag ignored", "Tag", Val(2, "\x07"), [](auto&) {}},
      {"Left ignored", "left", Val(3, "\x10\x10"), [](auto&) {}},
      {"Top ignored", "Top", Val(4, Le32Str(77)), [](auto&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TSSExeSettings expected;
    c.Expect(expected);
    EXPECT_EQ(ReadOne(c.Prop, c.Value), expected);
  }
}

TEST(SettingsReader, LaterValueWinsAndObjectNameIsKept) {
  // Each repeated property changes its value the second time, and the flag also changes form, from
  // code 9 to an identifier. Keeping the first value would give true and 3.
  const auto bytes = TStreamBuilder::Header("TSSExeSettings", "Show1")
                         .Prop("SS_UseRepeat", Val(9))
                         .Prop("SS_UseRepeat", Val(7, ShortStr("FALSE")))
                         .Prop("SS_DelayTime", Val(2, "\x03"))
                         .Prop("SS_DelayTime", Val(2, "\x04"))
                         .End();
  const TSSExeSettings r = ReadSettingsRecord(bytes);
  EXPECT_FALSE(r.SS_UseRepeat);
  EXPECT_EQ(r.SS_DelayTime, 4);
  EXPECT_EQ(r.Name, "Show1");
}

// Holds a complete stream, not just a property value as TAcceptCase does, because some of the
// damage is in the signature, the class name or the end markers.
struct TFailCase {
  const char* Label;
  std::vector<uint8_t> Bytes;
};

TEST(SettingsReader, RejectedStreamsFailAsAWhole) {
  using B = TStreamBuilder;
  auto one = [](std::string_view prop, const std::string& value) {
    return B::Header().Prop(prop, value).End();
  };
  // Types are strict: a boolean does not take the integer 1, nor an integer the text 12. In the
  // child object case the first zero closes the property list, and 0x0E stands where the end of
  // children should be. The case after it stops with that second marker absent.
  std::vector<TFailCase> cases = {
      {"empty", {}},
      {"signature", B().Raw("TPF1").Short("TSSExeSettings").Short("").End()},
      {"class", B::Header("TForm1").End()},
      {"object name digit", B::Header("TSSExeSettings", "1abc").End()},
      {"object name dash", B::Header("TSSExeSettings", "a-b").End()},
      {"prefix integer code", B().Raw("TPF0").Bytes({0xF2, 6, 0}).Short("TSSExeSettings").End()},
      {"unknown property", one("SS_Foo", Val(2, "\x01"))},
      {"dotted name", one("SS_TextFont.Name", Val(6, ShortStr("Arial")))},
      {"integer as ident", one("SS_DelayTime", Val(7, ShortStr("clRed")))},
      {"integer as true", one("SS_DelayTime", Val(9))},
      {"integer as text", one("SS_TextSize", Val(6, ShortStr("12")))},
      {"boolean as int", one("SS_StartupPage", Val(2, "\x01"))},
      {"boolean ident", one("SS_StartupPage", Val(7, ShortStr("Yes")))},
      {"boolean nil", one("SS_StartupPage", Val(13))},
      {"colour unknown ident", one("SS_BColor", Val(7, ShortStr("clPink")))},
      {"colour as true", one("SS_BColor", Val(9))},
      {"text as int", one("SS_Caption", Val(2, "\x01"))},
      {"text as ident", one("SS_Text", Val(7, ShortStr("abc")))},
      {"styles as ident", one("SS_TextStyle", Val(7, ShortStr("fsBold")))},
      {"name not identifier", one("Name", Val(6, ShortStr("my show")))},
      {"Tag as text", one("Tag", Val(6, ShortStr("x")))},
      {"child object", B::Header().Prop("SS_Music", Val(2, "\x02")).Bytes({0, 0x0E}).End()},
      {"missing end of children", B::Header().Bytes({0}).Bytes()},
  };
  // Codes that exist in the format but that no property of this record accepts.
  for (uint8_t code : {0, 1, 5, 10, 13, 14, 15, 16, 17, 19, 21, 0xFF})
    cases.push_back({"unused code", one("SS_TextSize", Val(code, std::string(12, '\x01')))});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_THROW(ReadSettingsRecord(c.Bytes), ESettingsError);
  }
}

TEST(SettingsReader, FailureMessageNamesTheProblem) {
  auto message = [](const std::vector<uint8_t>& b) {
    try {
      ReadSettingsRecord(b);
    } catch (const ESettingsError& e) {
      return std::string(e.what());
    }
    // Returned when the reader accepts the stream. It contains neither of the names searched for
    // below, so a missing exception fails the test too.
    return std::string("no failure");
  };
  EXPECT_NE(message(TStreamBuilder::Header().Prop("SS_Foo", Val(9)).End()).find("SS_Foo"),
            std::string::npos);
  EXPECT_NE(message(TStreamBuilder::Header().Prop("SS_BColor", Val(7, ShortStr("clPink"))).End())
                .find("clPink"),
            std::string::npos);
}

// Damaged input: every length is checked before it is used.
TEST(SettingsReader, TruncatedOrOverlongInputFails) {
  // The values are picked so that the writer uses several forms: a UTF-8 text, a 300-byte text
  // with a long length, a UTF-16 text, a colour by number and one by name, a four-byte integer and
  // a style set. The cuts below then fall inside each of them.
  TSSExeSettings full;
  full.SS_StartupPage = true;
  full.SS_Caption = "Photo 幻灯";
  full.SS_Description = std::string(300, 'x');
  full.SS_Text = "幻灯片";
  full.SS_BColor = 0x123456;
  full.SS_TextColor = 0xFF;
  full.SS_DelayTime = 70000;
  full.SS_TextStyle.Include(fsUnderline);
  const TBytes bytes = WriteSettingsRecord(full);
  // Shows that the uncut stream is good, so the failures in the loop come from the cut alone.
  ASSERT_EQ(ReadSettingsRecord(bytes), full);
  // Runs from the empty input up to one byte short of the whole, where only the last end marker is
  // gone.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THROW(ReadSettingsRecord(std::span(bytes.data(), n)), ESettingsError);
  }

  using B = TStreamBuilder;
  // The length 0x80000001 counts UTF-16 units; doubled in 32 bits it would wrap to 2, just the
  // bytes present in "ab". With a length of 3 the reader needs 6 bytes, which "abcd" and the two
  // end markers supply, but then no markers are left to close the stream.
  const std::vector<std::vector<uint8_t>> overlong = {
      B::Header()
          .Prop("SS_Caption", Val(6,
                                  "\xFF"
                                  "abc"))
          .Bytes(),
      B::Header().Prop("SS_Caption", Val(12, Le32Str(0x7FFFFFFF) + "abc")).End(),
      B::Header().Prop("SS_Caption", Val(12, Le32Str(0xFFFFFFFF) + "abc")).End(),
      B::Header().Prop("SS_Caption", Val(20, Le32Str(6) + "abc")).End(),
      B::Header().Prop("SS_Text", Val(18, Le32Str(0x80000001) + "ab")).End(),
      B::Header().Prop("SS_Text", Val(18, Le32Str(3) + "abcd")).End(),
      B::Header()
          .Prop("SS_TextStyle", Val(11, ShortStr("fsBold") + "\x09"
                                                             "fs"))
          .Bytes(),
      B().Raw("TPF0").Bytes({40}).Raw("TSSExeSettings").Bytes(),
  };
  for (const auto& b : overlong) EXPECT_THROW(ReadSettingsRecord(b), ESettingsError);
}

TEST(SettingsReader, UndecodableTextBecomesReplacementCharacters) {
  // U+FFFD, the replacement character, in UTF-8.
  const std::string fffd = "\xEF\xBF\xBD";
  struct {
    const char* Label;
    std::string Value;
    std::string Expected;
  } cases[] = {
      {"cp936 lone lead byte at end", Val(6, ShortStr("A\x81")), "A" + fffd},
      {"utf-8 overlong NUL", Val(20, Le32Str(3) + "\xC0\x80z"), fffd + fffd + "z"},
      {"utf-8 surrogate", Val(20, Le32Str(3) + "\xED\xA0\x80"), fffd + fffd + fffd},
      {"utf-8 cut sequence", Val(20, Le32Str(2) + "\xE5\xB9"), fffd + fffd},
      {"utf-16 lone surrogate", Val(18, Le32Str(2) + "\x00\xD8"s + "A"s + '\0'), fffd + "A"},
  };
  // The number of replacements is fixed, not just their presence. In UTF-8 each byte of a bad
  // sequence gives one, so the cut E5 B9 gives two; a lone UTF-16 surrogate gives one and the A
  // after it is kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const TSSExeSettings r = ReadOne("SS_Caption", c.Value);
    EXPECT_EQ(r.SS_Caption, c.Expected);
    EXPECT_TRUE(IsValidUtf8(r.SS_Caption));
  }
  // A broken pair inside code page 936 text keeps the readable rest.
  const TSSExeSettings r = ReadOne("SS_Caption", Val(6, ShortStr("\x81\x20" + kGbkChinese)));
  // Checks only that the result is valid, holds a replacement and keeps the Chinese text after the
  // broken pair. How many replacements appear, and whether the blank survives, is left open.
  EXPECT_TRUE(IsValidUtf8(r.SS_Caption));
  EXPECT_NE(r.SS_Caption.find("中文"), std::string::npos);
  EXPECT_NE(r.SS_Caption.find(fffd), std::string::npos);
}

}  // namespace
}  // namespace qv
