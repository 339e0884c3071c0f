/*
 * Judges a name by its size after conversion to code page 936, not by its UTF-8 length.
 */
#include "app/stored_name.h"

#include "base/text_codec.h"

namespace qv::package {

TNameFault CheckStoredName(const std::string& name) {
  const std::optional<std::string> bytes = Utf8ToCp936(name);
  if (!bytes) return TNameFault::NotCp936;
  return bytes->size() > kStoredNameBytes ? TNameFault::TooLong : TNameFault::None;
}

}  // namespace qv::package
