// A filter expression over a damaged database. The input is the expression, a NUL, and
// then patches of three bytes each (a little-endian 16-bit position, taken modulo the
// image size, and the byte to put there) applied to a small valid database image.
// Opening, filtering, reading and locating either work or fail with a database error.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "db/db_error.h"
#include "fuzz_filter_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qv::TBytes base = qv::fuzz::FilterFuzzImage();
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t textLen = nul ? size_t(nul - data) : size;
  const std::string filter(reinterpret_cast<const char*>(data), textLen);
  qv::TMemoryStream mem(base);
  int options = 0;
  for (size_t i = textLen + 1; i + 3 <= size; i += 3) {
    mem.Data()[qv::LoadLE16(data + i) % mem.Data().size()] = data[i + 2];
    options ^= data[i + 2];
  }
  qv::TTinyTable table;
  try {
    table.SetMediumType(qv::mtMemory);
    table.SetDatabaseName(mem.Name());
    table.SetTableName("T");
    if (options & 4) table.SetIndexName("byname");
    table.SetFilter(filter);
    table.SetFilterOptions({(options & 1) != 0, (options & 2) != 0});
    table.SetFiltered(!filter.empty());
    table.Open();
    for (table.First(); !table.Eof(); table.Next())
      for (int f = 0; f < table.FieldCount(); ++f) {
        qv::TField& field = table.Fields(f);
        if (field.IsBlob())
          table.CreateBlobStream(field, qv::bmRead);
        else
          field.AsString();
      }
    table.Locate("name", {std::string("ab")}, {(options & 8) != 0, (options & 16) != 0});
    table.FindFirst();
    table.FindNext();
  } catch (const qv::EDatabaseError&) {
  }
  return 0;
}
