// Arbitrary bytes as show settings in JSON (the builder's --settings file, a project's
// "settings" member) or, after a first byte 'A', as one NAME=VALUE assignment (--set):
// either a clean ESettingsError with the record unchanged, or a record whose JSON reads
// back to the same record.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "app/settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::TSSExeSettings defaults = qv::DefaultShowSettings();
  qv::TSSExeSettings record = defaults;
  try {
    if (size > 0 && data[0] == 'A') {
      qv::ApplySettingsAssignment(record,
                                  std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
      const nlohmann::json j =
          nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
      if (j.is_discarded()) return 0;
      qv::ApplySettingsJson(record, j);
    }
  } catch (const qv::ESettingsError&) {
    if (!(record == defaults)) std::abort();  // a failure changes nothing
    return 0;
  }
  qv::TSSExeSettings again = qv::DefaultShowSettings();
  qv::ApplySettingsJson(again, qv::SettingsToJson(record));
  if (!(again == record)) std::abort();
  return 0;
}
