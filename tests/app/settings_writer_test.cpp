// The canonical settings stream: choice of value codes, property order, and
// writer -> reader round trips.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "app/settings_record.h"
#include "app/settings_stream_builder.h"

namespace qv {
namespace {

using test::Le32Str;
using test::ShortStr;
using test::TStreamBuilder;
using test::Val;
using namespace std::string_literals;

// The value bytes the writer emits for one property (between its name and the next).
std::string WrittenValue(const TSSExeSettings& r, std::string_view prop) {
  // Writes the whole record and cuts the wanted value out of the bytes, so the result includes the
  // type code and can be compared with Val directly.
  const TBytes b = WriteSettingsRecord(r);
  const std::string s(b.begin(), b.end());
  // The length byte belongs to the search key. Without it SS_Text would also match the start of
  // SS_TextAlign, which comes earlier in the stream.
  const std::string key = ShortStr(prop);
  const size_t at = s.find(key);
  // The writer leaves out empty texts, and the tests compare against this marker to show it.
  if (at == std::string::npos) return "<absent>";
  const size_t start = at + key.size();
  // Every property of the zero record follows; the next one starts with a known name.
  size_t end = s.size() - 2;
  // Takes the nearest property name after the value, whichever it is, and falls back to the two
  // end markers for the last property. A test value must not itself contain a property name
  // preceded by its length byte, or it would be cut short there.
  for (const auto& p : SettingsProperties()) {
    const size_t next = s.find(ShortStr(p.Name), start);
    if (next != std::string::npos && next < end) end = next;
  }
  return s.substr(start, end - start);
}

TEST(SettingsWriter, TextCodeDependsOnContent) {
  // 255 is the largest length that fits the one-byte count of code 6; one more character forces
  // code 12 with a four-byte count.
  const std::string a255(255, 'a'), a256(256, 'a');
  // ASCII text takes code 6 or 12 by length. Other text takes the shorter of UTF-8, code 20, and
  // UTF-16, code 18. "Photo 2024 幻灯" is 17 bytes in UTF-8 against 26 in UTF-16, so code 20 wins;
  // "幻灯" is 6 against 4, so code 18 does. The emoji is 4 against 4 and counts as two units.
  struct {
    const char* Label;
    std::string Text;
    std::string Expected;
  } cases[] = {
      {"ascii", "Hello", Val(6, ShortStr("Hello"))},
      {"ascii 255", a255, Val(6, ShortStr(a255))},
      {"ascii 256", a256, Val(12, Le32Str(256) + a256)},
      {"mixed", "Photo 2024 幻灯", Val(20, Le32Str(17) + "Photo 2024 幻灯")},
      {"chinese only", "幻灯", Val(18, Le32Str(2) + "\x7B\x5E\x6F\x70")},
      // UTF-8 exactly twice the UTF-16 length is not shorter: UTF-16.
      {"one ascii one chinese", "a中", Val(18, Le32Str(2) + "a\0\x2D\x4E"s)},
      {"two ascii one chinese", "ab中", Val(20, Le32Str(5) + "ab中")},
      {"latin accent", "é", Val(18, Le32Str(1) + "\xE9\x00"s)},
      {"emoji", "😀", Val(18, Le32Str(2) + "\x3D\xD8\x00\xDE"s)},
      {"control characters", "1\r\n2", Val(6, ShortStr("1\r\n2"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TSSExeSettings r;
    r.SS_Caption = c.Text;
    EXPECT_EQ(WrittenValue(r, "SS_Caption"), c.Expected);
    // Clears the caption, so that only the wide text carries the sample in the second half.
    r = {};
    r.SS_Text = c.Text;  // wide text is written by the same rule
    EXPECT_EQ(WrittenValue(r, "SS_Text"), c.Expected);
  }
}

TEST(SettingsWriter, IntegersColoursAndStyles) {
  // Integers use the narrowest signed form: one byte from -128 to 127, two from -32768 to 32767,
  // otherwise four. So 200 needs two bytes, C8 00, although it would fit an unsigned one. A colour
  // with a name is written as that name; one without follows the integer rule, which is why 5
  // takes a single byte and 0x123456 four.
  struct {
    const char* Label;
    std::function<void(TSSExeSettings&)> Set;
    const char* Prop;
    std::string Expected;
  } cases[] = {
      {"-1", [](auto& r) { r.SS_TextX = -1; }, "SS_TextX", Val(2, "\xFF")},
      {"200", [](auto& r) { r.SS_TextX = 200; }, "SS_TextX", Val(3, "\xC8\x00"s)},
      {"127", [](auto& r) { r.SS_TextX = 127; }, "SS_TextX", Val(2, "\x7F")},
      {"-128", [](auto& r) { r.SS_TextX = -128; }, "SS_TextX", Val(2, "\x80")},
      {"-129", [](auto& r) { r.SS_TextX = -129; }, "SS_TextX", Val(3, "\x7F\xFF")},
      {"32767", [](auto& r) { r.SS_TextX = 32767; }, "SS_TextX", Val(3, "\xFF\x7F")},
      {"32768", [](auto& r) { r.SS_TextX = 32768; }, "SS_TextX", Val(4, Le32Str(32768))},
      {"min", [](auto& r) { r.SS_TextX = INT32_MIN; }, "SS_TextX", Val(4, Le32Str(0x80000000))},
      {"clRed", [](auto& r) { r.SS_BColor = 0xFF; }, "SS_BColor", Val(7, ShortStr("clRed"))},
      {"clBtnFace", [](auto& r) { r.SS_BColor = TColor(0x8000000F); }, "SS_BColor",
       Val(7, ShortStr("clBtnFace"))},
      {"clDefault", [](auto& r) { r.FullBKColor = 0x20000000; }, "FullBKColor",
       Val(7, ShortStr("clDefault"))},
      {"colour without name", [](auto& r) { r.SS_TextColor = 0x123456; }, "SS_TextColor",
       Val(4, Le32Str(0x123456))},
      {"small colour", [](auto& r) { r.SS_TextColor = 5; }, "SS_TextColor", Val(2, "\x05")},
      {"styles in bit order",
       [](auto& r) {
         // Included in reverse on purpose: the expected bytes have bold first, so the order of the
         // calls must not reach the stream.
         r.SS_TextStyle.Include(fsUnderline);
         r.SS_TextStyle.Include(fsBold);
       },
       "SS_TextStyle", Val(11, ShortStr("fsBold") + ShortStr("fsUnderline") + '\0')},
      {"all booleans written", [](auto& r) {}, "SS_Smooth", Val(8)},
      {"true", [](auto& r) { r.SS_Smooth = true; }, "SS_Smooth", Val(9)},
      {"empty text skipped", [](auto& r) {}, "SS_EffectList", "<absent>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TSSExeSettings r;
    c.Set(r);
    EXPECT_EQ(WrittenValue(r, c.Prop), c.Expected);
  }
}

// The whole canonical stream of the zero record, written out by hand: declaration
// order, every non-text property, black as an identifier.
TEST(SettingsWriter, ZeroRecordIsCanonical) {
  // Zero is a named colour, hence an identifier instead of the integer form used for the other
  // zeros. The s suffix keeps the zero byte, which a plain "\0" literal would lose.
  const std::string f = Val(8), zero = Val(2, "\0"s), black = Val(7, ShortStr("clBlack"));
  // The 28 properties here exclude the five texts, which are empty and therefore skipped. The
  // empty style set is still written, as code 11 followed at once by its terminator.
  const auto expected = TStreamBuilder::Header()
                            .Prop("SS_StartupPage", f)
                            .Prop("SS_ViewButton", f)
                            .Prop("SS_ExportButton", f)
                            .Prop("SS_BColor", black)
                            .Prop("SS_DelayTime", zero)
                            .Prop("SS_RandomPlay", f)
                            .Prop("SS_Stretch", f)
                            .Prop("SS_Smooth", f)
                            .Prop("SS_UseEffects", f)
                            .Prop("SS_UseRepeat", f)
                            .Prop("SS_Music", zero)
                            .Prop("SS_TransitionalTime", zero)
                            .Prop("SS_UseText", f)
                            .Prop("SS_TextAlign", zero)
                            .Prop("SS_TextPosition", zero)
                            .Prop("SS_TextShadow", f)
                            .Prop("SS_TextColor", black)
                            .Prop("SS_TextX", zero)
                            .Prop("SS_TextY", zero)
                            .Prop("SS_TextBackground", f)
                            .Prop("SS_TextBackgroundColor", black)
                            .Prop("SS_TextRound", f)
                            .Prop("SS_TextStyle", Val(11, "\0"s))
                            .Prop("SS_TextSize", zero)
                            .Prop("SS_TextTrans", zero)
                            .Prop("FullBKColor", black)
                            .Prop("BestFitWhenOpen", zero)
                            .Prop("MouseWheelFunction", zero)
                            .End();
  EXPECT_EQ(WriteSettingsRecord(TSSExeSettings{}), expected);
}

TEST(SettingsWriter, ObjectNameIsWrittenAndChecked) {
  TSSExeSettings r;
  r.Name = "Show_1";
  const TBytes b = WriteSettingsRecord(r);
  // The object name starts at byte 19, after the 4-byte signature and the 15 bytes of the class
  // name with its length, and takes 7 bytes, its own length included.
  EXPECT_EQ(std::string(b.begin() + 19, b.begin() + 26), ShortStr("Show_1"));
  EXPECT_EQ(ReadSettingsRecord(b).Name, "Show_1");
  // A blank is not allowed in an identifier. The reader refuses such names too, so the writer must
  // fail here and not emit a stream that cannot be read back.
  r.Name = "my show";
  EXPECT_THROW(WriteSettingsRecord(r), ESettingsError);
}

// Random records survive writing and reading unchanged, and the writer is stable.
TEST(SettingsWriter, RandomRecordsRoundTrip) {
  // The seed is fixed and the generator's sequence is set by the standard, so a failing record
  // comes up again at the same index.
  std::mt19937 rng(20240514);
  auto pick = [&](auto const& list) { return list[rng() % std::size(list)]; };
  // Mostly values on either side of the one-, two- and four-byte limits, along with large values
  // that also serve as colours.
  const int32_t ints[] = {
      0,     1,     -1,     127,       128,       -128,       -129,       200,
      32767, 32768, -32769, INT32_MAX, INT32_MIN, 0x1FFFFFFF, 0x20000000, int32_t(0x80000005)};
  // Each piece is valid UTF-8, so any joined text is too; a broken one would come back with
  // replacement characters and fail the comparison. The zero byte is built by count because a
  // literal would end at it, and 300 letters push a text past the one-byte length.
  const std::string pieces[] = {"",
                                "a",
                                "Photo",
                                "幻灯片",
                                "宋体",
                                "😀",
                                "é",
                                "\r\n",
                                "($C2)",
                                std::string(1, '\0'),
                                std::string(300, 'z'),
                                "\xEF\xBF\xBD"};
  auto text = [&] {
    std::string s;
    // Joins up to three pieces. With none the text is empty, the writer skips the property and the
    // reader leaves it empty.
    for (int n = rng() % 4; n > 0; --n) s += pick(pieces);
    return s;
  };
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    TSSExeSettings r;
    // The leading letter keeps the name a valid identifier; digits alone would make the writer
    // throw.
    if (rng() % 2) r.Name = "N" + std::to_string(rng() % 1000);
    // Fills the record through the member pointers of the property table, so a new property of an
    // existing kind is covered without a change here. A new kind needs its own case, or its field
    // stays zero and goes untested.
    for (const auto& p : SettingsProperties()) {
      switch (p.Kind) {
        case TPropKind::Boolean:
          r.*(p.Bool) = rng() % 2;
          break;
        case TPropKind::Integer:
        case TPropKind::Color:
          // Half the values come from the limits above, since plain 32-bit random numbers would
          // seldom hit the short forms.
          r.*(p.Int) = rng() % 2 ? pick(ints) : int32_t(rng());
          break;
        case TPropKind::Text:
        case TPropKind::WideText:
          r.*(p.Text) = text();
          break;
        case TPropKind::FontStyles:
          // Four style bits give 16 combinations, from the empty set to all four.
          r.*(p.Style) = TFontStyles{uint8_t(rng() % 16)};
          break;
      }
    }
    const TBytes once = WriteSettingsRecord(r);
    const TSSExeSettings back = ReadSettingsRecord(once);
    ASSERT_EQ(back, r);
    // Equal records alone would not show this: the second writing must also choose the same codes
    // and order, byte for byte.
    ASSERT_EQ(WriteSettingsRecord(back), once);
  }
}

}  // namespace
}  // namespace qv
