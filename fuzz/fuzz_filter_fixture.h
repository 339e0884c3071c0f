// The database both filter fuzz targets work on: one table "T" with a field of every
// type, a primary index and a case-insensitive text index, and a few varied records.
#pragma once

#include <string>

#include "db/create/db_create.h"
#include "base/date_time.h"
#include "db/storage.h"
#include "db/table.h"
#include "support/db_fixture.h"

namespace qv::fuzz {

// Builds an empty database image from a one-table schema, then fills it through an ordinary table
// opened on the memory stream by name. The five records are computed from the loop index alone, so
// each call starts from the same field values. The bytes are taken from the stream only after the
// table is closed and destroyed.
inline TBytes FilterFuzzImage() {
  TDatabaseSchema schema;
  schema.Tables = {test::EveryTypeTable("T")};
  TMemoryStream mem(BuildDatabaseImage(schema));
  {
    TTinyTable c;
    c.SetMediumType(mtMemory);
    c.SetDatabaseName(mem.Name());
    c.SetTableName("T");
    c.Open();
    const char* names[] = {"Abc", "abd", "Ab*", "It's 北京", ""};
    for (int i = 0; i < 5; ++i) {
      c.Append();
      c.FieldByName("name").SetAsString(names[i]);
      c.FieldByName("code").SetAsString(i % 2 ? "b2" : "A1");
      c.FieldByName("small").SetAsInteger(i * 77 - 100);
      // Written as a subtraction because 2147483648 does not fit an int, so negating it would not
      // give an int constant.
      c.FieldByName("int").SetAsInteger(i == 4 ? -2147483647 - 1 : i * 1000 - 7);
      c.FieldByName("word").SetAsInteger(i == 1 ? 65535 : i);
      c.FieldByName("flag").SetAsBoolean(i % 2 == 0);
      c.FieldByName("real").SetAsFloat(i == 3 ? 1e308 : i * 0.25 - 0.5);
      c.FieldByName("money").SetAsFloat(i * 10.5);
      // The factors keep each part in range, so the result can be dereferenced unchecked: i = 4
      // gives 2020-09-25 20:44:52.400.
      const double dt =
          *EncodeDateTime({2000 + i * 5, 1 + i * 2, 1 + i * 6, i * 5, i * 11, i * 13, i * 100});
      c.FieldByName("day").SetAsDateTime(dt);
      c.FieldByName("clock").SetAsDateTime(dt);
      c.FieldByName("stamp").SetAsDateTime(dt);
      c.FieldByName("big").SetAsLargeInt(i == 2 ? INT64_MIN : int64_t(i) << 40);
      // Record 0 gets an empty blob, record 4 twelve 'e' bytes.
      std::string blob(size_t(i * 3), char('a' + i));
      auto s = c.CreateBlobStream(c.FieldByName("data"), bmWrite);
      s->Write(blob.data(), blob.size());
      c.FieldByName("memo").SetAsString(i % 2 ? "备注" : "  memo  ");
      c.Post();
    }
    c.Close();
  }
  return mem.Data();
}

}  // namespace qv::fuzz
