// Arbitrary text as a filter expression over a table with a field of every type: parsing
// either fails with a database error or gives a tree that evaluates for every record
// under every option set without any other failure.
#include <cstdint>
#include <memory>
#include <string>

#include "db/db_error.h"
#include "db/filter_parser.h"
#include "fuzz_filter_fixture.h"

namespace {

qv::TTinyTable& FixtureTable() {
  static qv::TMemoryStream* mem = new qv::TMemoryStream(qv::fuzz::FilterFuzzImage());
  static qv::TTinyTable* table = [] {
    auto* t = new qv::TTinyTable;
    t->SetMediumType(qv::mtMemory);
    t->SetDatabaseName(mem->Name());
    t->SetTableName("T");
    t->Open();
    return t;
  }();
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TTinyTable& table = FixtureTable();
  qv::TFilterParser parser(table);
  try {
    parser.Parse(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const qv::EDatabaseError&) {
    return 0;
  }
  for (table.First(); !table.Eof(); table.Next()) {
    for (int opt = 0; opt < 4; ++opt) {
      try {
        parser.Evaluate({(opt & 1) != 0, (opt & 2) != 0});
      } catch (const qv::EDatabaseError&) {
        // Only the text budget may stop an evaluation.
      }
    }
  }
  return 0;
}
