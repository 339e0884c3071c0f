// Arbitrary bytes as a settings stream: the reader either fails cleanly or returns a
// record that the writer encodes so that reading it again gives the same record.
#include <cstdint>
#include <cstdlib>

#include "app/settings_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::TSSExeSettings record;
  try {
    record = qv::ReadSettingsRecord(std::span<const uint8_t>(data, size));
  } catch (const qv::ESettingsError&) {
    return 0;
  }
  if (!qv::IsValidUtf8(record.SS_Caption) || !qv::IsValidUtf8(record.SS_Text)) std::abort();
  const qv::TBytes once = qv::WriteSettingsRecord(record);
  const qv::TSSExeSettings again = qv::ReadSettingsRecord(once);
  if (!(again == record)) std::abort();
  if (qv::WriteSettingsRecord(again) != once) std::abort();
  return 0;
}
