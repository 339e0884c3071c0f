// WriteSettingsRecord: the canonical component stream of the show settings record.
#include <limits>

#include "app/settings_record.h"
#include "base/byte_order.h"
#include "base/text_codec.h"

namespace qv {

namespace {

// Builds the settings record in memory: a signature, the class and object names, a name and value
// for each stored property in the order SettingsProperties() gives, then two closing zeros.
// WriteSettingsRecord chooses the value form from the property's kind, while TStreamWriter appends
// the bytes and picks among the integer and text encodings by the value itself. A failed check
// throws, so no partial record is returned.
class TStreamWriter {
 public:
  void Byte(uint8_t b) { FOut.push_back(b); }
  void Bytes(std::string_view s) { FOut.insert(FOut.end(), s.begin(), s.end()); }
  // The length takes a single byte, so s may hold at most 255 bytes.
  void ShortString(std::string_view s) {
    Byte(uint8_t(s.size()));
    Bytes(s);
  }
  void Le16(uint16_t v) {
    uint8_t b[2];
    StoreLE16(b, v);
    FOut.insert(FOut.end(), b, b + 2);
  }
  void Le32(uint32_t v) {
    uint8_t b[4];
    StoreLE32(b, v);
    FOut.insert(FOut.end(), b, b + 4);
  }
  // Shortest of codes 2, 3, 4.
  void Integer(int32_t v) {
    // 127 becomes 02 7F, while 128 needs the wider form 03 80 00.
    if (v >= -128 && v <= 127) {
      Byte(2);
      Byte(uint8_t(int8_t(v)));
    } else if (v >= -32768 && v <= 32767) {
      Byte(3);
      Le16(uint16_t(int16_t(v)));
    } else {
      Byte(4);
      Le32(uint32_t(v));
    }
  }
  void Length32(size_t n) {
    if (n > size_t(std::numeric_limits<int32_t>::max()))
      throw ESettingsError("Settings stream: a text is too long to store");
    Le32(uint32_t(n));
  }
  // Written from the text's UTF-16 form: ASCII as 8-bit text, other text as UTF-8 when
  // that is shorter than UTF-16, else as UTF-16 (so Chinese text is stored as UTF-16).
  void Text(std::string_view utf8) {
    const std::string utf16 = Utf8ToUtf16LE(utf8);
    const size_t units = utf16.size() / 2;
    const std::string form8 = Utf16LEToUtf8(utf16);
    // Three ASCII letters take 3 bytes against 6 and go out as 8-bit text; two Chinese characters
    // take 6 against 4 and stay UTF-16. A tie also goes to UTF-16.
    if (form8.size() < 2 * units) {
      bool ascii = true;
      for (unsigned char c : form8) ascii = ascii && c < 0x80;
      if (ascii && form8.size() < 256) {
        Byte(6);
        ShortString(form8);
      } else {
        Byte(ascii ? 12 : 20);
        Length32(form8.size());
        Bytes(form8);
      }
    } else {
      Byte(18);
      // This length counts 16-bit units, not bytes, unlike the 8-bit forms above.
      Length32(units);
      Bytes(utf16);
    }
  }

  TBytes Take() { return std::move(FOut); }

 private:
  TBytes FOut;
};

}  // namespace

TBytes WriteSettingsRecord(const TSSExeSettings& r) {
  if (!r.Name.empty() && !IsIdent(r.Name))
    throw ESettingsError("Settings stream: the object name '" + r.Name + "' is not an identifier");
  TStreamWriter out;
  out.Bytes("TPF0");
  out.ShortString("TSSExeSettings");
  out.ShortString(r.Name);
  for (const TSettingsProperty& p : SettingsProperties()) {
    // Empty texts are left out altogether; the other kinds are written whatever their value.
    if (p.Text && (r.*(p.Text)).empty()) continue;
    out.ShortString(p.Name);
    switch (p.Kind) {
      case TPropKind::Boolean:
        out.Byte(r.*(p.Bool) ? 9 : 8);
        break;
      case TPropKind::Integer:
        out.Integer(r.*(p.Int));
        break;
      case TPropKind::Color:
        // A colour without an identifier is stored as a plain number.
        if (const char* ident = ColorToIdent(r.*(p.Int))) {
          out.Byte(7);
          out.ShortString(ident);
        } else {
          out.Integer(r.*(p.Int));
        }
        break;
      case TPropKind::Text:
      case TPropKind::WideText:
        out.Text(r.*(p.Text));
        break;
      case TPropKind::FontStyles:
        out.Byte(11);
        for (int i = 0; i < kFontStyleCount; ++i)
          if ((r.*(p.Style)).Contains(TFontStyle(i))) out.ShortString(FontStyleName(TFontStyle(i)));
        // An empty name ends the set, so a set with no styles is just 11 and 0.
        out.Byte(0);
        break;
    }
  }
  out.Byte(0);  // end of properties
  out.Byte(0);  // end of children
  return out.Take();
}

}  // namespace qv
