// ReadSettingsRecord: decodes the component stream of the show settings record.
#include <cstring>

#include "app/settings_record.h"
#include "base/byte_order.h"
#include "base/text_codec.h"

namespace qv {

namespace {

// Value type codes of the component stream.
enum : uint8_t {
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  // Text with a one-byte length, at most 255 bytes; vaLString has the same encoding behind a
  // four-byte length.
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaSet = 11,
  vaLString = 12,
  // Its four-byte length counts 16-bit units, not bytes.
  vaWString = 18,
  vaUTF8String = 20,
};

const char kPrefix[] = "Settings stream: ";

[[noreturn]] void Fail(const std::string& what) {
  throw ESettingsError(kPrefix + what);
}

// Stream names are bytes; show them decoded so that a message is always valid UTF-8.
std::string Shown(std::string_view raw) {
  return "'" + Cp936ToUtf8(raw) + "'";
}

// A forward cursor over the stream. FPos never passes the end, because Byte and Take call Need
// before they advance; Remaining therefore cannot wrap. The views that Take returns point into the
// caller's bytes and are valid only as long as those are.
class TStreamReader {
 public:
  explicit TStreamReader(std::span<const uint8_t> data) : FData(data) {}

  size_t Pos() const { return FPos; }
  size_t Remaining() const { return FData.size() - FPos; }

  uint8_t Peek() {
    Need(1);
    return FData[FPos];
  }
  uint8_t Byte() {
    Need(1);
    return FData[FPos++];
  }
  std::string_view Take(size_t n) {
    Need(n);
    std::string_view s(reinterpret_cast<const char*>(FData.data() + FPos), n);
    FPos += n;
    return s;
  }
  std::string_view ShortString() { return Take(Byte()); }
  // A 4-byte length that must not exceed what remains (divided by unitSize).
  size_t Length32(size_t unitSize) {
    // Dividing what remains, instead of multiplying n, keeps the test free of overflow. With 9
    // bytes left and 2-byte units, 9 / 2 allows 4 units, so a length of 5 fails. The message gives
    // the position of the length field, 4 bytes back.
    const uint32_t n = LoadLE32u(reinterpret_cast<const uint8_t*>(Take(4).data()));
    if (n > 0x7FFFFFFFu || n > Remaining() / unitSize)
      Fail("length " + std::to_string(n) + " at byte " + std::to_string(FPos - 4) +
           " exceeds the stream");
    return n * unitSize;
  }

 private:
  void Need(size_t n) {
    if (n > Remaining()) Fail("the stream ends early at byte " + std::to_string(FData.size()));
  }

  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

// The code byte must already be read and have passed IsIntCode, since any other code would be
// taken as 4 bytes wide. The narrow casts extend the sign: code 2 with byte 0xF6 yields -10, not
// 246.
int32_t ReadIntPayload(TStreamReader& in, uint8_t code) {
  const size_t width = code == vaInt8 ? 1 : code == vaInt16 ? 2 : 4;
  const auto* p = reinterpret_cast<const uint8_t*>(in.Take(width).data());
  if (code == vaInt8) return int8_t(p[0]);
  if (code == vaInt16) return int16_t(LoadLE16(p));
  return LoadLE32(p);
}

bool IsIntCode(uint8_t code) {
  return code == vaInt8 || code == vaInt16 || code == vaInt32;
}

[[noreturn]] void BadCode(std::string_view prop, uint8_t code) {
  Fail("property " + std::string(prop) + " does not accept value code " + std::to_string(code));
}

int32_t ReadInteger(TStreamReader& in, std::string_view prop) {
  const uint8_t code = in.Byte();
  if (!IsIntCode(code)) BadCode(prop, code);
  return ReadIntPayload(in, code);
}

// A Boolean is either a bare code with no payload or an identifier spelled out. Each code outside
// these three is refused.
bool ReadBoolean(TStreamReader& in, std::string_view prop) {
  const uint8_t code = in.Byte();
  if (code == vaFalse) return false;
  if (code == vaTrue) return true;
  if (code != vaIdent) BadCode(prop, code);
  const std::string_view ident = in.ShortString();
  if (SameText(ident, "False")) return false;
  if (SameText(ident, "True")) return true;
  Fail("property " + std::string(prop) + " is Boolean, not " + Shown(ident));
}

TColor ReadColor(TStreamReader& in, std::string_view prop) {
  const uint8_t code = in.Byte();
  // Any 32-bit pattern is accepted as a number; only identifiers are checked against the colour
  // table.
  if (IsIntCode(code)) return ReadIntPayload(in, code);
  if (code != vaIdent) BadCode(prop, code);
  const std::string_view ident = in.ShortString();
  TColor color;
  if (!IdentToColor(ident, color))
    Fail("unknown colour identifier " + Shown(ident) + " for " + std::string(prop));
  return color;
}

// Both text kinds: 8-bit text is code page 936, UTF-16 and UTF-8 text is taken as Unicode.
std::string ReadText(TStreamReader& in, std::string_view prop) {
  const uint8_t code = in.Byte();
  switch (code) {
    case vaString:
      return Cp936ToUtf8(in.ShortString());
    case vaLString:
      return Cp936ToUtf8(in.Take(in.Length32(1)));
    case vaWString:
      return Utf16LEToUtf8(in.Take(in.Length32(2)));
    case vaUTF8String:
      return SanitizeUtf8(in.Take(in.Length32(1)));
    default:
      BadCode(prop, code);
  }
}

// Member names that are not font styles are skipped.
TFontStyles ReadStyles(TStreamReader& in, std::string_view prop) {
  const uint8_t code = in.Byte();
  if (code != vaSet) BadCode(prop, code);
  TFontStyles set;
  // The set has no count: names follow one another until an empty one, a single zero byte. That
  // terminator has to be consumed even for an empty set, or the next property name would be read
  // from the wrong place.
  for (std::string_view name = in.ShortString(); !name.empty(); name = in.ShortString()) {
    TFontStyle style;
    if (FindFontStyle(name, style)) set.Include(style);
  }
  return set;
}

// A component name (UTF-8) must be empty or an identifier.
std::string CheckComponentName(std::string name, std::string_view what) {
  if (!name.empty() && !IsIdent(name))
    Fail(std::string(what) + " '" + name + "' is not an identifier");
  return name;
}

// Called with the name already consumed, and must consume exactly one value, because the stream
// has no marker to resynchronise on. Every case of the switch returns, so the code below it sees
// only names that are not in the table.
void ReadProperty(TStreamReader& in, std::string_view name, TSSExeSettings& r) {
  if (const TSettingsProperty* p = FindSettingsProperty(name)) {
    switch (p->Kind) {
      case TPropKind::Boolean:
        r.*(p->Bool) = ReadBoolean(in, p->Name);
        return;
      case TPropKind::Integer:
        r.*(p->Int) = ReadInteger(in, p->Name);
        return;
      case TPropKind::Color:
        r.*(p->Int) = ReadColor(in, p->Name);
        return;
      case TPropKind::Text:
      case TPropKind::WideText:
        r.*(p->Text) = ReadText(in, p->Name);
        return;
      case TPropKind::FontStyles:
        r.*(p->Style) = ReadStyles(in, p->Name);
        return;
    }
  }
  if (SameText(name, "Name")) {
    // Replaces the object name that ReadSettingsRecord took from the stream's header.
    r.Name = CheckComponentName(ReadText(in, "Name"), "the component name");
  } else if (SameText(name, "Tag") || SameText(name, "Left") || SameText(name, "Top")) {
    // The value is read although it is dropped, to leave the position at the next property name.
    ReadInteger(in, Cp936ToUtf8(name));  // accepted and ignored
  } else {
    Fail("unknown property " + Shown(name));
  }
}

}  // namespace

// Reads signature, optional prefix, class name, object name, properties, a zero byte, then a zero
// byte for no children. After "TPF0", a record with only a delay of 5 is 0x0E "TSSExeSettings",
// 0x00, 0x0C "SS_DelayTime", 0x02 0x05, 0x00, 0x00. Properties that are absent keep the zero
// values of a new record.
TSSExeSettings ReadSettingsRecord(std::span<const uint8_t> stream) {
  TStreamReader in(stream);
  if (in.Remaining() < 4 || std::memcmp(stream.data(), "TPF0", 4) != 0)
    Fail("no \"TPF0\" signature");
  in.Take(4);
  // Optional prefix: flags in the low four bits; flag 2 carries an integer (child position).
  if (in.Peek() >= 0xF0) {
    const uint8_t flags = in.Byte() & 0x0F;
    if (flags & 2) ReadInteger(in, "prefix");
  }
  const std::string_view className = in.ShortString();
  if (!SameText(className, "TSSExeSettings"))
    Fail("class " + Shown(className) + " is not TSSExeSettings");
  TSSExeSettings record;
  record.Name = CheckComponentName(Cp936ToUtf8(in.ShortString()), "the object name");
  // n is the length of the next property name, and zero ends the list. A property that occurs
  // twice keeps its later value.
  for (uint8_t n = in.Byte(); n != 0; n = in.Byte()) ReadProperty(in, in.Take(n), record);
  if (in.Byte() != 0)
    Fail("child objects are not supported (byte " + std::to_string(in.Pos() - 1) + ")");
  return record;
}

}  // namespace qv
