// Field values of the current record: reading and writing them by type.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "base/date_time.h"
#include "base/text_codec.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/field_compare.h"
#include "db/filter_parser.h"
#include "db/table.h"
#include "db/table_messages.h"

namespace qv {

namespace {
// Any type other than ftDate and ftTime gets the full form with date and time.
std::string FormatDate(double dt, int type) {
  TDateTimeParts t = DecodeDateTime(dt);
  char tmp[64];
  if (type == ftDate)
    std::snprintf(tmp, sizeof tmp, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  else if (type == ftTime)
    std::snprintf(tmp, sizeof tmp, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  else
    std::snprintf(tmp, sizeof tmp, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second);
  return tmp;
}

std::string FormatFloat(double v) {
  char tmp[64];
  // Takes the shortest of 15, 16 or 17 digits that reads back as the same double: 0.1 stays "0.1",
  // while 0.1 + 0.2 needs 17 digits and gives "0.30000000000000004". NaN never compares equal, so
  // it simply runs through to 17.
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(tmp, sizeof tmp, "%.*g", prec, v);
    if (std::strtod(tmp, nullptr) == v) break;
  }
  return tmp;
}
}  // namespace

// ---- fields -------------------------------------------------------------------------------

const std::string& TField::FieldName() const {
  return FTable->FieldDefs()[size_t(FFieldNo)].Name;
}
int TField::DataType() const {
  return FTable->FieldDefs()[size_t(FFieldNo)].FieldType;
}
int TField::Size() const {
  const auto& d = FTable->FieldDefs()[size_t(FFieldNo)];
  // Just string types have a size here; every other type reports 0.
  return IsStringType(d.FieldType) ? d.DataSize : 0;
}
bool TField::IsBlob() const {
  return IsBlobType(DataType());
}
bool TField::IsNull() const {
  // Null means that there is no current record. An empty or zero field of a fetched record is not
  // null.
  return FTable->CurrentBuffer() == nullptr;
}

TBytes TField::AsBytes() const {
  // Blob contents live in the record's Blobs, not in Data, so there is no fixed slice to return.
  // AsLargeInt and AsDateTime call this before looking at the type, so they raise for blobs as
  // well.
  if (IsBlob()) throw EDatabaseError(msg::kGeneralError);
  TRecordBuffer* b = FTable->CurrentBuffer();
  const auto& d = FTable->FieldDefs()[size_t(FFieldNo)];
  // Without a record the caller still gets Width bytes, all zero, so code that loads a number from
  // them has enough to read.
  if (!b) return TBytes(size_t(d.Width), 0);
  return TBytes(b->Data.begin() + d.Offset, b->Data.begin() + d.Offset + d.Width);
}

std::string TField::AsString() const {
  if (IsNull()) return "";
  const int type = DataType();
  if (IsBlob()) {
    const TBytes& v = FTable->CurrentBuffer()->Blobs[size_t(FFieldNo)].Bytes();
    std::string_view bytes(reinterpret_cast<const char*>(v.data()), v.size());
    // Memo and clob types are decoded from code page 936 to UTF-8. Other blobs come back byte for
    // byte, so the result need not be valid UTF-8.
    if (type == ftMemo || type == ftFmtMemo || type == ftOraClob) return Cp936ToUtf8(bytes);
    return std::string(bytes);
  }
  TBytes b = AsBytes();
  switch (type) {
    case ftString:
    case ftFixedChar: {
      // The text ends at the first zero byte or at the full field width; a completely filled field
      // has no terminator.
      size_t n = 0;
      while (n < b.size() && b[n]) ++n;
      return Cp936ToUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), n));
    }
    case ftBoolean:
      return AsBoolean() ? "True" : "False";
    case ftFloat:
    case ftCurrency:
      return FormatFloat(AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime:
      return FormatDate(AsDateTime(), type);
    default:
      return std::to_string(AsLargeInt());
  }
}

int64_t TField::AsLargeInt() const {
  if (IsNull()) return 0;
  TBytes b = AsBytes();
  switch (DataType()) {
    case ftSmallint:
      // The cast keeps the sign: stored bytes FF FF read as -1 here, but as 65535 for ftWord
      // below.
      return int16_t(LoadLE16(b.data()));
    case ftWord:
      return LoadLE16(b.data());
    case ftBoolean:
      return LoadLE16(b.data()) ? 1 : 0;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      // Dates and times come back as the raw stored integer, not as the date-time number AsFloat
      // returns. SetAsLargeInt stores the same raw form, so the two match.
      return LoadLE32(b.data());
    case ftLargeint:
      return LoadLE64(b.data());
    case ftFloat:
    case ftCurrency: {
      double d = LoadLEDouble(b.data());
      // llround has no defined result outside the int64 range, which ends near 9.22e18, so NaN,
      // infinities and larger values give 0. Halves round away from zero: 2.5 gives 3 and -2.5
      // gives -3.
      return std::isfinite(d) && std::fabs(d) < 9.2e18 ? int64_t(std::llround(d)) : 0;
    }
    case ftDateTime:
      // The cast cuts off the time of day rather than rounding it to the next day.
      return int64_t(AsDateTime());
    case ftString:
    case ftFixedChar:
      // Reads leading digits and stops at the first other character: "12abc" gives 12, "abc" gives
      // 0.
      return std::strtoll(AsString().c_str(), nullptr, 10);
    default:
      return 0;
  }
}

double TField::AsFloat() const {
  if (IsNull()) return 0;
  switch (DataType()) {
    case ftFloat:
    case ftCurrency:
      return LoadLEDouble(AsBytes().data());
    case ftDate:
    case ftTime:
    case ftDateTime:
      return AsDateTime();
    case ftString:
    case ftFixedChar:
      return std::strtod(AsString().c_str(), nullptr);
    default:
      return double(AsLargeInt());
  }
}

bool TField::AsBoolean() const {
  if (IsNull()) return false;
  if (DataType() == ftString || DataType() == ftFixedChar) {
    std::string s = UpperAscii(AsString());
    // Any other text, including numbers such as "2", counts as false, whereas a numeric field is
    // true for each nonzero value.
    return s == "TRUE" || s == "T" || s == "YES" || s == "Y" || s == "1";
  }
  return AsLargeInt() != 0;
}

double TField::AsDateTime() const {
  if (IsNull()) return 0;
  TBytes b = AsBytes();
  switch (DataType()) {
    case ftDate:
      // A stored date has no time, so the time stamp gets 0 milliseconds. If the stamp cannot be
      // converted, the result is 0.
      return TimeStampToDateTime({0, LoadLE32(b.data())}).value_or(0.0);
    case ftTime:
      // The other half: a stored time has no day, so kDateDelta stands in as the date part.
      return TimeStampToDateTime({LoadLE32(b.data()), kDateDelta}).value_or(0.0);
    case ftDateTime:
      return MSecsToDateTime(LoadLEDouble(b.data()));
    case ftFloat:
    case ftCurrency:
      return LoadLEDouble(b.data());
    default:
      return double(AsLargeInt());
  }
}

TVariant TField::Value() const {
  // An empty variant tells "no record" apart from 0 or "". Dates travel as double and SetVariant
  // sends a double through SetAsFloat to SetAsDateTime, so a date value can be carried to a key
  // buffer, as MasterChanged does.
  if (IsNull()) return std::monostate{};
  switch (DataType()) {
    case ftBoolean:
      return AsBoolean();
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint:
      return AsLargeInt();
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return AsFloat();
    default:
      return AsString();
  }
}

namespace {
uint8_t* FieldPtr(TTinyTable& t, int f) {
  // There is no null check: callers run RequireEditing first, and in insert or edit state
  // CurrentBuffer returns the buffer whatever the position.
  TRecordBuffer* b = t.CurrentBuffer();
  return b->Data.data() + t.FieldDefs()[size_t(f)].Offset;
}
}  // namespace

void TField::SetAsString(const std::string& utf8) {
  FTable->RequireEditing();
  const auto& d = FTable->FieldDefs()[size_t(FFieldNo)];
  switch (d.FieldType) {
    case ftString:
    case ftFixedChar: {
      std::string bytes = Utf8ToCp936Lossy(utf8);
      // DataSize counts encoded bytes, not characters: a size of 10 holds five two-byte
      // characters.
      if (bytes.size() > size_t(d.DataSize)) bytes.resize(size_t(d.DataSize));
      uint8_t* p = FieldPtr(*FTable, FFieldNo);
      // The whole width is zeroed first, since AsString reads up to the first zero. Without this,
      // writing "xy" over "abcdef" would read back as "xycdef".
      std::memset(p, 0, size_t(d.Width));
      std::memcpy(p, bytes.data(), bytes.size());
      break;
    }
    case ftBoolean: {
      std::string s = UpperAscii(utf8);
      SetAsBoolean(s == "TRUE" || s == "T" || s == "YES" || s == "Y" || s == "1");
      // The setter called here reports the change itself, so this returns instead of reaching
      // FieldChanged below. The other delegating branches do the same.
      return;
    }
    case ftFloat:
    case ftCurrency:
      SetAsFloat(std::strtod(utf8.c_str(), nullptr));
      return;
    case ftDate:
    case ftTime:
    case ftDateTime:
      SetAsDateTime(std::strtod(utf8.c_str(), nullptr));
      return;
    default:
      if (IsBlob()) {
        std::string bytes =
            (d.FieldType == ftMemo || d.FieldType == ftFmtMemo) ? Utf8ToCp936Lossy(utf8) : utf8;
        FTable->CurrentBuffer()->Blobs[size_t(FFieldNo)].SetBytes(
            TBytes(bytes.begin(), bytes.end()));
        break;
      }
      // Integer types end up here; text that does not start with a number stores 0.
      SetAsLargeInt(std::strtoll(utf8.c_str(), nullptr, 10));
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

void TField::SetAsLargeInt(int64_t v) {
  FTable->RequireEditing();
  uint8_t* p = FieldPtr(*FTable, FFieldNo);
  switch (DataType()) {
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      // Keeps the low 16 bits without a range check: 70000 is stored as 4464, and -1 in an ftWord
      // field reads back as 65535.
      StoreLE16(p, uint16_t(v));
      break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      // The value is cut to 32 bits. For dates and times it is taken as the raw stored number,
      // with no conversion.
      StoreLE32(p, uint32_t(int32_t(v)));
      break;
    case ftLargeint:
      StoreLE64(p, uint64_t(v));
      break;
    case ftFloat:
    case ftCurrency:
      StoreLEDouble(p, double(v));
      break;
    case ftDateTime:
      SetAsDateTime(double(v));
      return;
    default:
      // String fields receive the decimal digits.
      SetAsString(std::to_string(v));
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

void TField::SetAsFloat(double v) {
  FTable->RequireEditing();
  switch (DataType()) {
    case ftFloat:
    case ftCurrency:
      StoreLEDouble(FieldPtr(*FTable, FFieldNo), v);
      break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      SetAsDateTime(v);
      return;
    case ftString:
    case ftFixedChar:
      // FormatFloat gives digits that read back as the same number, provided the field is wide
      // enough for them.
      SetAsString(FormatFloat(v));
      return;
    default:
      // NaN and infinities are stored as 0; fractions are rounded, halves away from zero.
      SetAsLargeInt(std::isfinite(v) ? int64_t(std::llround(v)) : 0);
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

void TField::SetAsBoolean(bool v) {
  FTable->RequireEditing();
  if (DataType() == ftString || DataType() == ftFixedChar) {
    // AsBoolean recognises "True" in any letter case, and everything outside its list, "False"
    // included, as false.
    SetAsString(v ? "True" : "False");
    return;
  }
  SetAsLargeInt(v ? 1 : 0);
}

void TField::SetAsDateTime(double v) {
  FTable->RequireEditing();
  uint8_t* p = FieldPtr(*FTable, FFieldNo);
  // Splits the value into a day and a time in the day. ftDate keeps the first part and drops the
  // second, ftTime the reverse, while ftDateTime stores both as one millisecond count.
  TTimeStamp ts = DateTimeToTimeStamp(v);
  switch (DataType()) {
    case ftDate:
      StoreLE32(p, uint32_t(ts.Date));
      break;
    case ftTime:
      StoreLE32(p, uint32_t(ts.Time));
      break;
    case ftDateTime:
      StoreLEDouble(p, DateTimeToMSecs(v));
      break;
    case ftFloat:
    case ftCurrency:
      StoreLEDouble(p, v);
      break;
    default:
      // Text fields get the long form with date and time, even when the time is midnight.
      SetAsString(FormatDate(v, ftDateTime));
      return;
  }
  FTable->FieldChanged(FFieldNo);
}

void TField::SetVariant(const TVariant& v) {
  // An empty variant matches no branch: the field keeps what it had and no change is reported.
  if (std::holds_alternative<bool>(v))
    SetAsBoolean(std::get<bool>(v));
  else if (std::holds_alternative<int64_t>(v))
    SetAsLargeInt(std::get<int64_t>(v));
  else if (std::holds_alternative<double>(v))
    SetAsFloat(std::get<double>(v));
  else if (std::holds_alternative<std::string>(v))
    SetAsString(std::get<std::string>(v));
}

}  // namespace qv
