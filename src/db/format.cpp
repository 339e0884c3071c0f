/*
 * Sorts field type codes into blob, text and fixed-size kinds, and gives each supported code its
 * width in a record and its name. The functions keep no state, so they can be called in any order.
 */
#include "db/format.h"

namespace qv {

bool IsBlobType(int type) {
  // ftBlob to ftTypedBinary are the consecutive codes 15 to 21, so a range test covers them;
  // ftOraBlob (30) and ftOraClob (31) lie apart.
  return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob;
}

bool IsStringType(int type) {
  return type == ftString || type == ftFixedChar;
}

int FieldStoredWidth(int type, int32_t declaredSize) {
  switch (type) {
    case ftString:
    case ftFixedChar:
      // Declared sizes outside a sane range cannot come from a valid table.
      if (declaredSize < 0 || declaredSize > 65535) return -1;
      // One byte more than declared: size 10 takes 11 bytes, and size 0 still takes 1.
      return declaredSize + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint:
      return 8;
    default:
      // A blob field takes the 20-byte descriptor whatever the length of its data. Enumerated
      // codes without a case, such as ftBCD or ftWideString, end here as -1.
      return IsBlobType(type) ? fmt::kBlobDescSize : -1;
  }
}

const char* FieldTypeName(int type) {
  switch (type) {
    case ftString:
      return "ftString";
    case ftSmallint:
      return "ftSmallint";
    case ftInteger:
      return "ftInteger";
    case ftWord:
      return "ftWord";
    case ftBoolean:
      return "ftBoolean";
    case ftFloat:
      return "ftFloat";
    case ftCurrency:
      return "ftCurrency";
    case ftDate:
      return "ftDate";
    case ftTime:
      return "ftTime";
    case ftDateTime:
      return "ftDateTime";
    case ftAutoInc:
      return "ftAutoInc";
    case ftBlob:
      return "ftBlob";
    case ftMemo:
      return "ftMemo";
    case ftGraphic:
      return "ftGraphic";
    case ftFmtMemo:
      return "ftFmtMemo";
    case ftParadoxOle:
      return "ftParadoxOle";
    case ftDBaseOle:
      return "ftDBaseOle";
    case ftTypedBinary:
      return "ftTypedBinary";
    case ftFixedChar:
      return "ftFixedChar";
    case ftLargeint:
      return "ftLargeint";
    case ftOraBlob:
      return "ftOraBlob";
    case ftOraClob:
      return "ftOraClob";
    default:
      // The result is never null, so callers can build a string from it directly.
      return "";
  }
}

}  // namespace qv
