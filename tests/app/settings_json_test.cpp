// Settings as JSON and as NAME=VALUE assignments; the builder's defaults.
#include "app/settings_json.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv {
namespace {

using nlohmann::json;

// Checks that show settings survive conversion to JSON and back, that JSON objects and NAME=VALUE
// texts set the intended properties, and that bad input throws ESettingsError and leaves the
// target record as it was. The tests share one record of awkward values: Chinese text, a line
// break, a colour with its top bit set and the smallest int32. It starts from the builder's
// defaults, which the last test checks on their own.
TSSExeSettings SampleRecord() {
  TSSExeSettings r = DefaultShowSettings();
  r.SS_Caption = "Photo 幻灯";
  r.SS_Description = "第一行\r\nline 2";
  r.SS_BColor = TColor(0x8000000F);
  r.SS_TextColor = 0x123456;
  r.SS_TextX = INT32_MIN;
  r.SS_TextStyle = TFontStyles{};
  r.SS_TextStyle.Include(fsItalic);
  r.SS_TextStyle.Include(fsStrikeOut);
  return r;
}

TEST(SettingsJson, ObjectHasEveryPropertyInOrderAndRoundTrips) {
  const TSSExeSettings r = SampleRecord();
  const auto j = SettingsToJson(r);
  // The 33 properties are 28 numbers, flags, colours and style sets plus 5 texts. The object name
  // is not one of them; the rejection test below refuses it as a key.
  ASSERT_EQ(j.size(), 33u);
  EXPECT_EQ(j.begin().key(), "SS_StartupPage");
  EXPECT_EQ((--j.end()).key(), "MouseWheelFunction");
  EXPECT_EQ(j["SS_StartupPage"], true);
  EXPECT_EQ(j["SS_DelayTime"], 5);
  // Colours come out as signed numbers: 0x8000000F is -2147483633 here, not 2147483663.
  EXPECT_EQ(j["SS_BColor"], int32_t(0x8000000F));
  EXPECT_EQ(j["SS_TextStyle"], nlohmann::ordered_json({"fsItalic", "fsStrikeOut"}));
  EXPECT_EQ(j["SS_Caption"], "Photo 幻灯");

  // Starts from a zero record, so a non-zero property that the JSON dropped would show up as a
  // difference.
  TSSExeSettings back;
  ApplySettingsJson(back, j);
  EXPECT_EQ(back, r);
  // Through text and the unordered JSON type as well.
  TSSExeSettings parsed;
  // This type sorts its keys, so the properties arrive in another order than they were written.
  ApplySettingsJson(parsed, json::parse(j.dump()));
  EXPECT_EQ(parsed, r);
}

TEST(SettingsJson, ColourInputForms) {
  // The same system colour is given signed and unsigned: -2147483643 and 2147483653 both mean
  // 0x80000005. Hex text is red first while TColor keeps red in the low byte, so #FF8000 becomes
  // 0x0080FF.
  struct {
    json Value;
    TColor Expected;
  } cases[] = {
      {255, 0x0000FF},
      {-2147483643, TColor(0x80000005)},
      {2147483653u, TColor(0x80000005)},
      {"clRed", 0x0000FF},
      {"CLMONEYGREEN", 0xC0DCC0},
      {"clwindowtext", TColor(0x80000008)},
      {"#FF8000", 0x0080FF},
      {"#a6caf0", 0xF0CAA6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value.dump());
    TSSExeSettings r;
    ApplySettingsJson(r, json{{"ss_bcolor", c.Value}});
    EXPECT_EQ(r.SS_BColor, c.Expected);
  }
}

TEST(SettingsJson, BadInputIsRejectedNamingThePropertyAndChangesNothing) {
  struct {
    json Object;
    const char* Named;
  } cases[] = {
      {{{"SS_Foo", 1}}, "SS_Foo"},
      {{{"Name", "x"}}, "Name"},
      {{{"SS_DelayTime", "5"}}, "SS_DelayTime"},
      {{{"SS_DelayTime", 5.5}}, "SS_DelayTime"},
      {{{"SS_DelayTime", 4294967296}}, "SS_DelayTime"},
      {{{"SS_DelayTime", 2147483648u}}, "SS_DelayTime"},
      {{{"SS_StartupPage", 1}}, "SS_StartupPage"},
      {{{"SS_BColor", "clPink"}}, "SS_BColor"},
      {{{"SS_BColor", "#12345"}}, "SS_BColor"},
      {{{"SS_BColor", "#GG0000"}}, "SS_BColor"},
      {{{"SS_BColor", 4294967296}}, "SS_BColor"},
      {{{"SS_BColor", true}}, "SS_BColor"},
      {{{"SS_TextStyle", {"fsHeavy"}}}, "SS_TextStyle"},
      {{{"SS_TextStyle", "fsBold"}}, "SS_TextStyle"},
      {{{"SS_TextStyle", {1}}}, "SS_TextStyle"},
      {{{"SS_Caption", 5}}, "SS_Caption"},
      {{{"SS_Caption", std::string("\xFF")}}, "SS_Caption"},
      {{{"SS_DelayTime", 7}, {"SS_Text", nullptr}}, "SS_Text"},
  };
  // The last case pairs a valid delay of 7 with a bad text. The sample's delay is 5, so applying
  // properties one by one before checking them all would fail the comparison.
  const TSSExeSettings original = SampleRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Named);
    TSSExeSettings r = original;
    try {
      ApplySettingsJson(r, c.Object);
      // The replace handler matters for the \xFF caption: a plain dump would itself throw on
      // invalid UTF-8.
      ADD_FAILURE() << "accepted " << c.Object.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const ESettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
    }
    EXPECT_EQ(r, original);
  }
  TSSExeSettings r;
  EXPECT_THROW(ApplySettingsJson(r, json::array({1})), ESettingsError);
}

TEST(SettingsJson, AssignmentsParseByPropertyType) {
  // Only the first equals sign separates name from value, so the caption keeps "a = b " with its
  // trailing blank.
  struct {
    const char* Text;
    std::function<void(TSSExeSettings&)> Expect;  // applied to the sample record
  } cases[] = {
      {"SS_StartupPage=false", [](auto& r) { r.SS_StartupPage = false; }},
      {"SS_StartupPage=0", [](auto& r) { r.SS_StartupPage = false; }},
      {"SS_UseText=TRUE", [](auto& r) { r.SS_UseText = true; }},
      {"SS_RandomPlay=1", [](auto& r) { r.SS_RandomPlay = true; }},
      {"ss_delaytime=-3", [](auto& r) { r.SS_DelayTime = -3; }},
      {"SS_DelayTime=+12", [](auto& r) { r.SS_DelayTime = 12; }},
      {"SS_BColor=clBlue", [](auto& r) { r.SS_BColor = 0xFF0000; }},
      {"SS_BColor=#0000FF", [](auto& r) { r.SS_BColor = 0xFF0000; }},
      {"SS_BColor=255", [](auto& r) { r.SS_BColor = 0xFF; }},
      {"SS_BColor=2147483653", [](auto& r) { r.SS_BColor = TColor(0x80000005); }},
      {"SS_TextStyle=fsBold, FSUNDERLINE",
       [](auto& r) {
         r.SS_TextStyle = {};
         r.SS_TextStyle.Include(fsBold);
         r.SS_TextStyle.Include(fsUnderline);
       }},
      {"SS_TextStyle=", [](auto& r) { r.SS_TextStyle = {}; }},
      {"SS_Caption=a = b ", [](auto& r) { r.SS_Caption = "a = b "; }},
      {"SS_Text=中文", [](auto& r) { r.SS_Text = "中文"; }},
      {"SS_Description=", [](auto& r) { r.SS_Description = ""; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TSSExeSettings r = SampleRecord(), expected = SampleRecord();
    c.Expect(expected);
    ApplySettingsAssignment(r, c.Text);
    EXPECT_EQ(r, expected);
  }
  // An empty value clears a text or a style set but is no integer, and a name without an equals
  // sign is refused.
  for (const char* bad :
       {"SS_DelayTime=abc", "SS_DelayTime=", "SS_DelayTime=99999999999", "SS_DelayTime=1.5",
        "SS_DelayTime=+-2", "SS_StartupPage=yes", "SS_BColor=clPink", "SS_TextStyle=fsBold,fsHeavy",
        "SS_Foo=1", "SS_Caption", "SS_Caption=\xFF"}) {
    SCOPED_TRACE(bad);
    TSSExeSettings r = SampleRecord();
    EXPECT_THROW(ApplySettingsAssignment(r, bad), ESettingsError);
    EXPECT_EQ(r, SampleRecord());
  }
}

TEST(SettingsJson, DefaultsMakeAPlayableShow) {
  const TSSExeSettings d = DefaultShowSettings();
  EXPECT_TRUE(d.SS_StartupPage && d.SS_ViewButton && d.SS_ExportButton);
  EXPECT_TRUE(d.SS_UseEffects && d.SS_UseRepeat && d.SS_UseText);
  EXPECT_EQ(d.SS_DelayTime, 5);
  // Eight characters reach the line break after 3, so the third entry is exactly 3 and not, say,
  // 30.
  EXPECT_EQ(d.SS_EffectList.substr(0, 8), "1\r\n2\r\n3\r");
  EXPECT_EQ(d.SS_EffectList.substr(d.SS_EffectList.size() - 5), "\r\n156");
  EXPECT_EQ(ReadSettingsRecord(WriteSettingsRecord(d)), d);
}

}  // namespace
}  // namespace qv
