// Arbitrary bytes as a show project file (.qvproj), read the way the maker and
// `quorvex-pack build --project` read one: either a clean EProjectError, or a project
// that writes out and reads back to the same file text.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "project/project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The project's folder only serves to resolve relative paths; nothing is opened.
  const std::string file = "/nonexistent-fuzz-folder/show.qvproj";
  const nlohmann::json j =
      nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return 0;
  qv::project::TProject loaded;
  try {
    loaded = qv::project::FromJson(j, file);
  } catch (const qv::project::EProjectError&) {
    return 0;
  }
  const std::string once = qv::project::ToJson(loaded, file).dump();
  const qv::project::TProject again = qv::project::FromJson(nlohmann::json::parse(once), file);
  if (qv::project::ToJson(again, file).dump() != once) std::abort();
  return 0;
}
