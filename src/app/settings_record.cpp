/*
 * Holds the tables that tie the settings record to its external names, and the text checks that go
 * with them. Each property row pairs a name and a kind with a pointer to the record member, so
 * code that walks the table or looks up a name can read and write any property without naming it.
 * The colour and style tables translate identifiers both ways by linear search. The UTF-8
 * functions all rest on WellFormedLen, so that validation and repair agree on what is well-formed.
 * All tables are constant, and the pointers and spans handed out refer to them directly.
 */
#include "app/settings_record.h"

#include <array>

#include "base/text_codec.h"

namespace qv {

namespace {

using S = TSSExeSettings;

// This and the next five helpers each fill the one pointer slot that belongs to their kind and
// null the others. The parameter type makes the compiler reject a row whose member has the wrong
// type; Int and Color both take int32_t, so there the choice of helper alone decides the kind.
constexpr TSettingsProperty Bool(const char* name, bool S::*m) {
  return {name, TPropKind::Boolean, m, nullptr, nullptr, nullptr};
}
constexpr TSettingsProperty Int(const char* name, int32_t S::*m) {
  return {name, TPropKind::Integer, nullptr, m, nullptr, nullptr};
}
constexpr TSettingsProperty Color(const char* name, TColor S::*m) {
  return {name, TPropKind::Color, nullptr, m, nullptr, nullptr};
}
constexpr TSettingsProperty Text(const char* name, std::string S::*m) {
  return {name, TPropKind::Text, nullptr, nullptr, m, nullptr};
}
constexpr TSettingsProperty Wide(const char* name, std::string S::*m) {
  return {name, TPropKind::WideText, nullptr, nullptr, m, nullptr};
}
constexpr TSettingsProperty Styles(const char* name, TFontStyles S::*m) {
  return {name, TPropKind::FontStyles, nullptr, nullptr, nullptr, m};
}

// Row order is visible outside: it is the order of SettingsProperties and so of the JSON members.
// Keep the size equal to the number of rows: too many do not compile, but a missing one leaves a
// row with a null Name, which FindSettingsProperty would pass to SameText.
const std::array<TSettingsProperty, 33> kProperties = {
    Bool("SS_StartupPage", &S::SS_StartupPage),
    Text("SS_Caption", &S::SS_Caption),
    Text("SS_Description", &S::SS_Description),
    Bool("SS_ViewButton", &S::SS_ViewButton),
    Bool("SS_ExportButton", &S::SS_ExportButton),
    Color("SS_BColor", &S::SS_BColor),
    Int("SS_DelayTime", &S::SS_DelayTime),
    Bool("SS_RandomPlay", &S::SS_RandomPlay),
    Bool("SS_Stretch", &S::SS_Stretch),
    Bool("SS_Smooth", &S::SS_Smooth),
    Bool("SS_UseEffects", &S::SS_UseEffects),
    Bool("SS_UseRepeat", &S::SS_UseRepeat),
    Int("SS_Music", &S::SS_Music),
    Int("SS_TransitionalTime", &S::SS_TransitionalTime),
    Bool("SS_UseText", &S::SS_UseText),
    Wide("SS_Text", &S::SS_Text),
    Int("SS_TextAlign", &S::SS_TextAlign),
    Int("SS_TextPosition", &S::SS_TextPosition),
    Bool("SS_TextShadow", &S::SS_TextShadow),
    Color("SS_TextColor", &S::SS_TextColor),
    Int("SS_TextX", &S::SS_TextX),
    Int("SS_TextY", &S::SS_TextY),
    Bool("SS_TextBackground", &S::SS_TextBackground),
    Color("SS_TextBackgroundColor", &S::SS_TextBackgroundColor),
    Bool("SS_TextRound", &S::SS_TextRound),
    Wide("SS_TextFont", &S::SS_TextFont),
    Styles("SS_TextStyle", &S::SS_TextStyle),
    Int("SS_TextSize", &S::SS_TextSize),
    Int("SS_TextTrans", &S::SS_TextTrans),
    Text("SS_EffectList", &S::SS_EffectList),
    Color("FullBKColor", &S::FullBKColor),
    Int("BestFitWhenOpen", &S::BestFitWhenOpen),
    Int("MouseWheelFunction", &S::MouseWheelFunction),
};

// Value is unsigned because constants such as 0x80000005 do not fit int32_t and could not be used
// in a braced initialiser without narrowing.
struct TColorIdent {
  const char* Name;
  uint32_t Value;
};

// System colour 5 becomes 0x80000005, which reads as -2147483643 once stored in a TColor.
constexpr uint32_t Sys(uint32_t n) {
  return 0x80000000u + n;
}

// Ordered: where two rows share a value, the first is the one a writer uses.
const std::array<TColorIdent, 52> kColorIdents = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", Sys(10)},
    {"clActiveCaption", Sys(2)},
    {"clAppWorkSpace", Sys(12)},
    {"clBackground", Sys(1)},
    {"clBtnFace", Sys(15)},
    {"clBtnHighlight", Sys(20)},
    {"clBtnShadow", Sys(16)},
    {"clBtnText", Sys(18)},
    {"clCaptionText", Sys(9)},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", Sys(27)},
    {"clGradientInactiveCaption", Sys(28)},
    {"clGrayText", Sys(17)},
    {"clHighlight", Sys(13)},
    {"clHighlightText", Sys(14)},
    {"clHotLight", Sys(26)},
    {"clInactiveBorder", Sys(11)},
    {"clInactiveCaption", Sys(3)},
    {"clInactiveCaptionText", Sys(19)},
    {"clInfoBk", Sys(24)},
    {"clInfoText", Sys(23)},
    {"clMenu", Sys(4)},
    {"clMenuBar", Sys(30)},
    {"clMenuHighlight", Sys(29)},
    {"clMenuText", Sys(7)},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", Sys(0)},
    {"cl3DDkShadow", Sys(21)},
    {"cl3DLight", Sys(22)},
    {"clWindow", Sys(5)},
    {"clWindowFrame", Sys(6)},
    {"clWindowText", Sys(8)},
}};

// Indexed by the TFontStyle value, so the order must follow the enum.
const std::array<const char*, kFontStyleCount> kStyleNames = {"fsBold", "fsItalic", "fsUnderline",
                                                              "fsStrikeOut"};

bool IsCont(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is ill-formed.
size_t WellFormedLen(std::string_view s, size_t i) {
  // Made unsigned first, since plain char may be signed and bytes from 0x80 up would then compare
  // as negative.
  const uint8_t c = uint8_t(s[i]);
  const size_t left = s.size() - i;
  // Does no bounds check; each use below comes after a test of left in the same or an earlier
  // condition.
  auto at = [&](size_t k) { return uint8_t(s[i + k]); };
  if (c < 0x80) return 1;
  // Starts at 0xC2 because 0xC0 and 0xC1 could only encode values below 0x80, which have a
  // one-byte form.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && IsCont(at(1)) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !IsCont(at(1)) || !IsCont(at(2))) return 0;
    if (c == 0xE0 && at(1) < 0xA0) return 0;   // overlong
    // For example ED A0 80 would decode to U+D800, half of a UTF-16 pair and not a character of
    // its own.
    if (c == 0xED && at(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !IsCont(at(1)) || !IsCont(at(2)) || !IsCont(at(3))) return 0;
    if (c == 0xF0 && at(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && at(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  // Left over are stray continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and 0xF5 to 0xFF, none of
  // which can begin a sequence.
  return 0;
}

}  // namespace

std::span<const TSettingsProperty> SettingsProperties() {
  return kProperties;
}

// The result points into the constant table, so it stays valid and must not be freed.
const TSettingsProperty* FindSettingsProperty(std::string_view name) {
  for (const auto& p : kProperties)
    if (SameText(name, p.Name)) return &p;
  return nullptr;
}

// color is written only on a match; after false it holds whatever the caller had in it.
bool IdentToColor(std::string_view ident, TColor& color) {
  for (const auto& c : kColorIdents) {
    if (SameText(ident, c.Name)) {
      color = TColor(c.Value);
      return true;
    }
  }
  return false;
}

const char* ColorToIdent(TColor color) {
  // Compared as unsigned, the type of the table, so a negative TColor finds its system colour:
  // -2147483643 gives "clWindow".
  for (const auto& c : kColorIdents)
    if (c.Value == uint32_t(color)) return c.Name;
  return nullptr;
}

// style must be one of the four members; the index is not checked.
const char* FontStyleName(TFontStyle style) {
  return kStyleNames[style];
}

bool FindFontStyle(std::string_view name, TFontStyle& style) {
  for (int i = 0; i < kFontStyleCount; ++i) {
    if (SameText(name, kStyleNames[i])) {
      style = TFontStyle(i);
      return true;
    }
  }
  return false;
}

// An empty string is not an identifier, so callers that allow an empty name have to test for that
// themselves, as CheckComponentName does.
bool IsIdent(std::string_view s) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (s.empty() || !letter(s[0])) return false;
  for (char c : s)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Steps a whole sequence at a time and stops at the first bad one. Empty text is valid.
bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = WellFormedLen(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = WellFormedLen(s, i);
    if (n == 0) {
      // These three bytes are U+FFFD in UTF-8. Only one input byte is skipped, so that a valid
      // character right after the damage is kept: E2 82 41 becomes two replacement characters and
      // "A". The output can thus be longer than the input, and the reserve above is only a
      // starting size.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace qv
