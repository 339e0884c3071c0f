// The one rule for the names files are stored under in a package: the "filename" fields
// hold code page 936 text of at most their declared size (package::kFileNameSize). A
// name outside the rule is refused wherever it is met (the project's checks, the maker's
// grid, the builder), never shortened.
#pragma once

#include <cstddef>
#include <string>

#include "app/package_schema.h"

namespace qv::package {

// Bytes a stored name may take in code page 936: the declared size of "filename".
inline constexpr size_t kStoredNameBytes = size_t(kFileNameSize);

enum class TNameFault {
  None,
  NotCp936,  // a character code page 936 has no form for (or text that is not UTF-8)
  TooLong,   // longer than kStoredNameBytes in code page 936
};

// Why a show cannot store the UTF-8 name (None: it can).
TNameFault CheckStoredName(const std::string& name);

}  // namespace qv::package
