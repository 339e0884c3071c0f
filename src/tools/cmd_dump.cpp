// quorvex-pack dump: the whole database as one JSON document, for inspecting and
// comparing packages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/package_check.h"
#include "app/package_schema.h"
#include "app/settings_json.h"
#include "app/settings_record.h"
#include "base/byte_order.h"
#include "base/text_codec.h"
#include "db/db_error.h"
#include "db/table.h"
#include "tools/pack_open.h"

namespace qv::pack {

namespace {

using json = nlohmann::ordered_json;

// Blobs are reduced to their size and SHA-256, which keeps the dump small yet still shows whether
// two packages differ. Other fields become a JSON string, boolean or number by type; a type not
// listed in the switch is read as a large integer.
json FieldValue(TTinyTable& t, TField& f) {
  const int type = f.DataType();
  if (IsBlobType(type)) {
    auto s = t.CreateBlobStream(f, bmRead);
    return json{{"size", s->Size()}, {"sha256", Sha256Hex(s->Bytes())}};
  }
  switch (type) {
    case ftString:
    case ftFixedChar:
      return f.AsString();
    case ftBoolean:
      return f.AsBoolean();
    case ftFloat:
    case ftCurrency:
      return f.AsFloat();
    case ftDate:
    case ftTime:
    case ftDateTime:
      return f.AsDateTime();
    default:
      return f.AsLargeInt();
  }
}

// Turns the option bits into names in a fixed order, so equal options always print alike:
// tiPrimary with tiCaseInsensitive gives ["primary", "caseInsensitive"]. No bits give an empty
// array.
json IndexOptions(TTDIndexOptions o) {
  json out = json::array();
  if (o & tiPrimary) out.push_back("primary");
  if (o & tiUnique) out.push_back("unique");
  if (o & tiDescending) out.push_back("descending");
  if (o & tiCaseInsensitive) out.push_back("caseInsensitive");
  return out;
}

// Options "caseInsensitive" and "noPartialCompare", separated by commas.
bool ParseFilterOptions(const std::string& list, TFilterOptions& out) {
  // Names must match exactly, case and spaces included; empty items are skipped, so an empty list
  // is accepted. On an unknown name the result is false, but options seen before it are already
  // set in out.
  size_t start = 0;
  while (start <= list.size()) {
    // Without a further comma, find gives npos and min cuts it to the list's size. For
    // "caseInsensitive" that is end 15, then start 16, which is past the size and ends the loop.
    size_t end = std::min(list.find(',', start), list.size());
    std::string item = list.substr(start, end - start);
    if (item == "caseInsensitive")
      out.CaseInsensitive = true;
    else if (item == "noPartialCompare")
      out.NoPartialCompare = true;
    else if (!item.empty())
      return false;
    start = end + 1;
  }
  return true;
}

// The settings record as the player reads it: the first record of the table in the
// cursor's own order (a primary index, if the table has one).
void DecodeSettings(TTinyDatabase& db, const std::string& table, json& settings, json& error) {
  // A second cursor is opened because the one in DumpTable runs in physical order and may be
  // filtered, so its first record need not be the one the player reads.
  TTinyTable t;
  t.SetDatabaseName(db.DatabaseName());
  t.SetTableName(table);
  t.SetReadOnly(true);
  t.Open();
  TField* f = t.FindField(package::settings::kSettingData);
  // With no such blob field or no record, both results stay null and CmdDump leaves their members
  // out.
  if (!f || !f->IsBlob() || t.Eof()) return;
  try {
    settings = SettingsToJson(ReadSettingsRecord(t.CreateBlobStream(*f, bmRead)->Bytes()));
  } catch (const std::exception& e) {
    // A record that does not decode is reported beside the tables and does not cost the dump its
    // raw records. Errors from Open above are not caught here and reach the caller.
    error = e.what();
  }
}

json DumpTable(TTinyDatabase& db, const std::string& name, json* settingsOut, json* settingsError,
               const std::string& filter = {}, TFilterOptions filterOptions = {}) {
  TTinyTable t;
  t.SetDatabaseName(db.DatabaseName());
  t.SetTableName(name);
  // Records are listed in physical order; the order each index gives them is written separately
  // under "orders".
  t.SetPhysicalOrder(true);
  t.SetReadOnly(true);
  t.SetFilter(filter);
  t.SetFilterOptions(filterOptions);
  t.SetFiltered(!filter.empty());
  t.Open();
  TTinyTableIO& io = *t.TableIO();
  json out;
  out["name"] = name;
  out["recordTotal"] = io.RecordTotal();
  out["autoIncCounter"] = io.AutoIncCounter();
  json fields = json::array();
  for (const auto& f : io.FieldDefs())
    fields.push_back({{"name", f.Name},
                      {"type", f.FieldType},
                      {"size", IsStringType(f.FieldType) ? f.DataSize : 0},
                      {"processMode", f.ProcessMode}});
  out["fields"] = fields;
  json indexes = json::array();
  for (const auto& ix : io.IndexDefs()) {
    json keys = json::array();
    // FieldIdxes holds positions in FieldDefs, written out as field names.
    for (int k : ix.FieldIdxes) keys.push_back(io.FieldDefs()[size_t(k)].Name);
    indexes.push_back({{"name", ix.Name}, {"options", IndexOptions(ix.Options)}, {"fields", keys}});
  }
  out["indexes"] = indexes;
  json records = json::array();
  for (t.First(); !t.Eof(); t.Next()) {
    json values = json::object();
    for (int i = 0; i < t.FieldCount(); ++i)
      values[t.Fields(i).FieldName()] = FieldValue(t, t.Fields(i));
    records.push_back({{"recno", t.CurrentRecordNumber()}, {"values", values}});
  }
  // settingsError is dereferenced whenever settingsOut is given, so a caller passes both or
  // neither.
  if (settingsOut && SameText(name, package::settings::kTable))
    DecodeSettings(db, name, *settingsOut, *settingsError);
  out["records"] = records;
  json orders = json::object();
  for (size_t i = 0; i < io.IndexDefs().size(); ++i) {
    json nums = json::array();
    // OrderList counts the indexes from 1, while IndexDefs counts from 0: the first definition
    // goes with OrderList(1).
    for (const auto& e : io.OrderList(int(i) + 1)) nums.push_back(e.RecNo);
    orders[io.IndexDefs()[i].Name] = nums;
  }
  out["orders"] = orders;
  return out;
}

}  // namespace

int CmdDump(const TArgs& argsIn) {
  TArgs args = argsIn;
  TOpenOptions opt;
  if (!TakeOpenOptions(args, opt)) return 2;
  std::optional<std::string> only = TakeOption(args, "--table");
  std::optional<std::string> filter = TakeOption(args, "--filter");
  std::optional<std::string> filterOptionList = TakeOption(args, "--filter-options");
  TFilterOptions filterOptions;
  // A filter names fields of one table, so --filter is refused without --table. Anything left in
  // args besides a single file name is an error too.
  if (args.size() != 1 || args[0].rfind("--", 0) == 0 || (filter && !only) ||
      (filterOptionList && !ParseFilterOptions(*filterOptionList, filterOptions))) {
    return UsageError("dump");
  }
  opt.File = args[0];
  // A show: the package is found through its trailer, as info finds it.
  if (!opt.Package && opt.Offset == 0 && PackageStartOffset(opt.File) != 0) opt.Package = true;
  std::unique_ptr<TTinyDatabase> db;
  try {
    db = OpenPackageDatabase(opt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  TTinyDBFileIO& io = *db->FileIO();
  uint8_t id[12] = {};
  io.ReadAt(0, id, sizeof id);
  // The version is at most five characters, at bytes 7 to 11. strnlen stops at a zero byte or
  // after five, since the text need not be terminated.
  std::string version(reinterpret_cast<const char*>(id + 7),
                      strnlen(reinterpret_cast<const char*>(id + 7), 5));

  json doc;
  doc["offset"] = db->StartOffset();
  doc["version"] = version;
  doc["compressed"] = io.Compressed();
  doc["compression"] = io.Compressed() ? io.CompressionName() : "";
  doc["encrypted"] = io.Encrypted();
  doc["cipher"] = io.Encrypted() ? io.EncryptionName() : "";
  doc["mode"] = io.Encrypted() ? io.CipherMode() : 0;
  json tables = json::array();
  // Both start as JSON null, which is how the end of the function tells that nothing was decoded.
  json settings, settingsError;
  int status = 0;
  bool found = false;
  for (const std::string& name : db->TableNames()) {
    if (only && !SameText(*only, name)) continue;
    found = true;
    try {
      tables.push_back(
          DumpTable(*db, name, &settings, &settingsError, filter.value_or(""), filterOptions));
    } catch (const std::exception& e) {
      // With a filter the failure ends the command. Nothing has been printed to stdout yet, as the
      // document is written only at the very end.
      if (filter) {  // a filter that does not parse or type-check
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
      }
      // Without a filter, a table that cannot be read leaves an error entry in its place; the
      // other tables are still dumped and the exit status becomes 1.
      tables.push_back({{"name", name}, {"error", e.what()}});
      status = 1;
    }
  }
  if (only && !found) {
    std::fprintf(stderr, "Table '%s' not found\n", only->c_str());
    return 1;
  }
  doc["tables"] = tables;
  if (!settings.is_null()) doc["settings"] = settings;
  if (!settingsError.is_null()) doc["settingsError"] = settingsError;
  // Stored text may not be valid UTF-8. The replace handler writes a replacement character for bad
  // bytes, where the default handler would throw.
  std::cout << doc.dump(1, ' ', false, json::error_handler_t::replace) << "\n";
  return status;
}

}  // namespace qv::pack
