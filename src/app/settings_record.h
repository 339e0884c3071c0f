// The show settings record (TSSExeSettings) and its stored form: one binary component
// stream ("TPF0") in the blob "settingdata" of the package's table "Settings".
//
// Texts are held as UTF-8. On reading, 8-bit stream text (codes 6 and 12) is decoded
// from code page 936; UTF-16 (code 18) and UTF-8 (code 20) text is taken as Unicode,
// with ill-formed sequences replaced by U+FFFD. 8-bit and wide text properties are
// therefore read and written alike; the distinction is kept for documentation.
#pragma once

#include "base/bytes.h"
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.h"

namespace qv {


// 0x00BBGGRR; 0x80000000 + n is system colour n; 0x1FFFFFFF clNone; 0x20000000 clDefault.
using TColor = int32_t;

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
inline constexpr int kFontStyleCount = 4;

// A set of font styles, member n held as bit n; bits 4-7 stay clear.
struct TFontStyles {
  uint8_t Bits = 0;
  bool Contains(TFontStyle s) const { return (Bits >> s) & 1; }
  void Include(TFontStyle s) { Bits = uint8_t(Bits | (1u << s)); }
  bool operator==(const TFontStyles&) const = default;
};

// The 33 published properties in declaration order, plus the component's Name. A new
// record has every value zero, as when the stream does not mention a property.
struct TSSExeSettings {
  std::string Name;  // component name: empty or an identifier; unused by the program

  bool SS_StartupPage = false;
  std::string SS_Caption;
  std::string SS_Description;
  bool SS_ViewButton = false;
  bool SS_ExportButton = false;
  TColor SS_BColor = 0;
  int32_t SS_DelayTime = 0;
  bool SS_RandomPlay = false;
  bool SS_Stretch = false;
  bool SS_Smooth = false;
  bool SS_UseEffects = false;
  bool SS_UseRepeat = false;
  int32_t SS_Music = 0;
  int32_t SS_TransitionalTime = 0;
  bool SS_UseText = false;
  std::string SS_Text;  // wide text
  int32_t SS_TextAlign = 0;
  int32_t SS_TextPosition = 0;
  bool SS_TextShadow = false;
  TColor SS_TextColor = 0;
  int32_t SS_TextX = 0;
  int32_t SS_TextY = 0;
  bool SS_TextBackground = false;
  TColor SS_TextBackgroundColor = 0;
  bool SS_TextRound = false;
  std::string SS_TextFont;  // wide text
  TFontStyles SS_TextStyle;
  int32_t SS_TextSize = 0;
  int32_t SS_TextTrans = 0;
  std::string SS_EffectList;
  TColor FullBKColor = 0;
  int32_t BestFitWhenOpen = 0;
  int32_t MouseWheelFunction = 0;

  bool operator==(const TSSExeSettings&) const = default;
};

// A failure to decode, encode or assign settings; the message says what and where.
class ESettingsError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// Decodes one component stream. Returns the complete record or throws ESettingsError;
// nothing of a failed read survives. Bytes after the stream's end are ignored. Every
// length in the stream is checked against the bytes that remain before it is used.
TSSExeSettings ReadSettingsRecord(std::span<const uint8_t> stream);

// Encodes the record in canonical form (no prefix, declaration order, empty texts
// skipped, shortest integer codes, colour identifiers where the table has one).
// ReadSettingsRecord(WriteSettingsRecord(r)) == r for every record whose texts are
// valid UTF-8. Throws ESettingsError when Name is neither empty nor an identifier.
TBytes WriteSettingsRecord(const TSSExeSettings& record);

// ---- Property table, shared by the stream reader, the writer and the JSON mapping.

enum class TPropKind { Boolean, Integer, Color, Text, WideText, FontStyles };

struct TSettingsProperty {
  const char* Name;
  TPropKind Kind;
  // Exactly one member pointer is set, the one matching Kind.
  bool TSSExeSettings::*Bool = nullptr;
  int32_t TSSExeSettings::*Int = nullptr;        // Integer and Color
  std::string TSSExeSettings::*Text = nullptr;   // Text and WideText
  TFontStyles TSSExeSettings::*Style = nullptr;  // FontStyles
};

// The 33 properties in declaration order.
std::span<const TSettingsProperty> SettingsProperties();
// The property with that name (ASCII letter case ignored), or nullptr.
const TSettingsProperty* FindSettingsProperty(std::string_view name);

// ---- Identifier tables.

// The colour of an identifier of the colour table (letter case ignored); false if none.
bool IdentToColor(std::string_view ident, TColor& color);
// The first identifier of the colour table with that value, or nullptr.
const char* ColorToIdent(TColor color);
// "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut".
const char* FontStyleName(TFontStyle style);
// The member with that name (letter case ignored); false if none.
bool FindFontStyle(std::string_view name, TFontStyle& style);

// True for an ASCII letter or underscore followed by ASCII letters, digits, underscores.
bool IsIdent(std::string_view s);
// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);
bool IsValidUtf8(std::string_view s);

}  // namespace qv
