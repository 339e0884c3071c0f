/*
 * Converts the show settings record to JSON and back, driven by the property table so that no
 * property is named here. SettingsToJson walks the table and reads the record through each row's
 * member pointer. Both ApplySettingsJson overloads look each name up and hand its value to
 * ApplyValue, the one place where values are checked and stored. ApplySettingsAssignment first
 * turns its text into a JSON value of the type the property expects and then uses the same
 * ApplyValue, so both routes share their range and type rules. Each failure is thrown as
 * ESettingsError.
 */
#include "app/settings_json.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "base/text_codec.h"

namespace qv {

namespace {

[[noreturn]] void Fail(const TSettingsProperty& p, const std::string& what) {
  throw ESettingsError(std::string(p.Name) + ": " + what);
}

// Renders a rejected value for a message. The replace handler matters: by default dump throws its
// own exception on ill-formed UTF-8, which would hide the settings error. More than 60 bytes are
// cut to 57 plus three dots.
template <class J>
std::string Shown(const J& v) {
  std::string s = v.dump(-1, ' ', false, J::error_handler_t::replace);
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

// Accepts the whole text or nothing: "12x", "" and a number beyond 64 bits give nullopt.
// from_chars takes a minus but no plus, so one leading plus is removed by hand, and "+-5" is
// refused because it would otherwise read as -5.
std::optional<int64_t> ParseDecimal(std::string_view s) {
  int64_t v;
  const char* end = s.data() + s.size();
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s[0] == '-') return std::nullopt;
  }
  auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (s.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

int32_t CheckInt32(const TSettingsProperty& p, int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) Fail(p, "value " + std::to_string(v) + " is out of range");
  return int32_t(v);
}

// Colours may also be given unsigned (0x80000005 for a system colour).
TColor CheckColor(const TSettingsProperty& p, int64_t v) {
  // The range joins the signed and unsigned 32-bit ranges, so -2147483643 and 2147483653 are both
  // accepted and store the same bits, 0x80000005.
  if (v < INT32_MIN || v > int64_t(UINT32_MAX))
    Fail(p, "colour value " + std::to_string(v) + " is out of range");
  return TColor(uint32_t(v));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour identifier or "#RRGGBB" (stored with red in the low byte).
TColor ColorFromText(const TSettingsProperty& p, std::string_view s) {
  TColor color;
  if (IdentToColor(s, color)) return color;
  if (s.size() == 7 && s[0] == '#') {
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0) break;
      rgb = rgb << 4 | uint32_t(d);
      // Swaps the outer bytes once the sixth digit is in: "#FF8000" gives rgb 0xFF8000 and is
      // stored as 0x0080FF. A bad digit leaves the loop early and ends in the failure below.
      if (i == 6) return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16));
    }
  }
  Fail(p, "'" + SanitizeUtf8(s) + "' is neither a colour identifier nor #RRGGBB");
}

TFontStyle StyleFromText(const TSettingsProperty& p, std::string_view s) {
  TFontStyle style;
  if (!FindFontStyle(s, style))
    Fail(p, "'" + SanitizeUtf8(s) +
                "' is not a font style (fsBold, fsItalic, fsUnderline, "
                "fsStrikeOut)");
  return style;
}

// Keeps the record's texts valid UTF-8. Text from an assignment has not passed through a JSON
// parser, so it can arrive ill-formed.
std::string CheckText(const TSettingsProperty& p, std::string_view s) {
  if (!IsValidUtf8(s)) Fail(p, "the text is not valid UTF-8");
  return std::string(s);
}

// Checks one value and stores it through the member pointer that matches Kind. Each case assigns
// only after its last check, so a throw leaves the property as it was; ApplySettingsAssignment
// relies on this because it works on the caller's record directly.
template <class J>
void ApplyValue(TSSExeSettings& r, const TSettingsProperty& p, const J& v) {
  switch (p.Kind) {
    case TPropKind::Boolean:
      if (!v.is_boolean()) Fail(p, "expected true or false, got " + Shown(v));
      r.*(p.Bool) = v.template get<bool>();
      return;
    case TPropKind::Integer:
      // Tested before the conversion to int64_t, where an unsigned value above the signed 64-bit
      // range would wrap and could slip past CheckInt32.
      if (v.is_number_unsigned() && v.template get<uint64_t>() > uint64_t(INT32_MAX))
        Fail(p, "value " + Shown(v) + " is out of range");
      if (!v.is_number_integer()) Fail(p, "expected an integer, got " + Shown(v));
      r.*(p.Int) = CheckInt32(p, v.template get<int64_t>());
      return;
    case TPropKind::Color:
      if (v.is_string()) {
        r.*(p.Int) = ColorFromText(p, v.template get_ref<const std::string&>());
      } else if (v.is_number_unsigned()) {
        const uint64_t u = v.template get<uint64_t>();
        if (u > UINT32_MAX) Fail(p, "colour value " + Shown(v) + " is out of range");
        r.*(p.Int) = TColor(uint32_t(u));
      } else if (v.is_number_integer()) {
        // Reached by negative numbers, and by every decimal from ApplySettingsAssignment, which
        // stores a signed int64_t even when the number is positive.
        r.*(p.Int) = CheckColor(p, v.template get<int64_t>());
      } else {
        Fail(p, "expected a colour (integer, identifier or \"#RRGGBB\"), got " + Shown(v));
      }
      return;
    case TPropKind::Text:
    case TPropKind::WideText:
      if (!v.is_string()) Fail(p, "expected a string, got " + Shown(v));
      r.*(p.Text) = CheckText(p, v.template get_ref<const std::string&>());
      return;
    case TPropKind::FontStyles: {
      if (!v.is_array()) Fail(p, "expected a list of font style names, got " + Shown(v));
      // Built apart from the record, so the list replaces the old styles instead of adding to
      // them, and a bad name halfway changes nothing.
      TFontStyles set;
      for (const auto& e : v) {
        if (!e.is_string()) Fail(p, "expected a font style name, got " + Shown(e));
        set.Include(StyleFromText(p, e.template get_ref<const std::string&>()));
      }
      r.*(p.Style) = set;
      return;
    }
  }
}

// A template because json and ordered_json are distinct types. Keys that differ only in letter
// case reach the same property, and the one iterated last wins.
template <class J>
void ApplyObject(TSSExeSettings& record, const J& object) {
  if (!object.is_object()) throw ESettingsError("settings: expected a JSON object");
  TSSExeSettings r = record;  // all or nothing
  for (const auto& [name, value] : object.items()) {
    const TSettingsProperty* p = FindSettingsProperty(name);
    if (!p) throw ESettingsError("unknown settings property '" + SanitizeUtf8(name) + "'");
    ApplyValue(r, *p, value);
  }
  record = std::move(r);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

nlohmann::ordered_json SettingsToJson(const TSSExeSettings& r) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const TSettingsProperty& p : SettingsProperties()) {
    switch (p.Kind) {
      case TPropKind::Boolean:
        j[p.Name] = r.*(p.Bool);
        break;
      case TPropKind::Integer:
      case TPropKind::Color:
        // Colours are written as signed numbers: system colour 5, 0x80000005, appears as
        // -2147483643, which CheckColor takes back unchanged.
        j[p.Name] = r.*(p.Int);
        break;
      case TPropKind::Text:
      case TPropKind::WideText:
        j[p.Name] = r.*(p.Text);
        break;
      case TPropKind::FontStyles: {
        auto list = nlohmann::ordered_json::array();
        // Names come out in bit order, so equal sets give equal lists; no styles give an empty
        // list, not null.
        for (int i = 0; i < kFontStyleCount; ++i)
          if ((r.*(p.Style)).Contains(TFontStyle(i))) list.push_back(FontStyleName(TFontStyle(i)));
        j[p.Name] = std::move(list);
        break;
      }
    }
  }
  return j;
}

void ApplySettingsJson(TSSExeSettings& record, const nlohmann::json& object) {
  ApplyObject(record, object);
}

void ApplySettingsJson(TSSExeSettings& record, const nlohmann::ordered_json& object) {
  ApplyObject(record, object);
}

// Splits at the first '=', so the value may itself contain more of them. The name is trimmed, but
// Boolean and text values are not: a space after '=' becomes part of a text and makes "true"
// unacceptable.
void ApplySettingsAssignment(TSSExeSettings& record, const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos)
    throw ESettingsError("expected NAME=VALUE, got '" + SanitizeUtf8(assignment) + "'");
  const std::string_view name = Trim(std::string_view(assignment).substr(0, eq));
  const std::string_view text = std::string_view(assignment).substr(eq + 1);
  const TSettingsProperty* p = FindSettingsProperty(name);
  if (!p) throw ESettingsError("unknown settings property '" + SanitizeUtf8(name) + "'");

  nlohmann::json value;
  switch (p->Kind) {
    case TPropKind::Boolean:
      if (SameText(text, "true") || text == "1") {
        value = true;
      } else if (SameText(text, "false") || text == "0") {
        value = false;
      } else {
        Fail(*p, "expected true, false, 1 or 0, got '" + SanitizeUtf8(text) + "'");
      }
      break;
    case TPropKind::Integer: {
      const auto v = ParseDecimal(Trim(text));
      if (!v) Fail(*p, "expected an integer, got '" + SanitizeUtf8(text) + "'");
      value = *v;
      break;
    }
    case TPropKind::Color:
      // The number is tried first and anything else is passed on as a string for ColorFromText to
      // judge. A decimal too large for 64 bits therefore fails there as an unknown colour.
      if (const auto v = ParseDecimal(Trim(text))) {
        value = *v;
      } else {
        value = std::string(Trim(text));
      }
      break;
    case TPropKind::Text:
    case TPropKind::WideText:
      value = std::string(text);
      break;
    case TPropKind::FontStyles:
      // Set explicitly, because a default json value is null and ApplyValue would reject it when
      // the text names no style.
      value = nlohmann::json::array();
      // The condition is <= so that the piece after the last comma is also visited. For
      // "fsBold,fsItalic" (15 characters) start goes 0, 7, 16 and stops. Empty pieces are dropped,
      // so an empty text clears all styles.
      for (size_t start = 0; start <= text.size();) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view member = Trim(text.substr(start, comma - start));
        if (!member.empty()) value.push_back(std::string(member));
        start = comma + 1;
      }
      break;
  }
  ApplyValue(record, *p, value);
}

}  // namespace qv
