// The portable runtime of a show, as quorvex-pack sees it: whether a show carries one,
// its integrity, and the licence files inside it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/runtime_format.h"

namespace qv::pack {

// The runtime header of a portable show; nullopt for a thin show (or one whose runtime
// header is damaged: then *why says so, while a thin show leaves it empty).
std::optional<runtime::THeader> FindRuntime(const std::string& show, std::string* why = nullptr);

// Checks the runtime: the SHA-256 of its compressed archive against the header, and
// every entry of the archive (paths, sizes, the zstd checksum). Returns the problems.
std::vector<std::string> VerifyRuntime(const std::string& show, const runtime::THeader& h);

// The licence files of the runtime (share/doc/...: every copyright file, the written
// offer of the source), as path and text, in archive order.
std::vector<std::pair<std::string, std::string>> RuntimeLicences(const std::string& show,
                                                                 const runtime::THeader& h);

// The portable head (launcher + runtime) the builder uses by default: quorvex-portable
// beside quorvex-pack, or ../lib/quorvex/quorvex-portable for an installed builder.
std::string DefaultPortableHead();

// Checks that file is a portable head: a launcher and its runtime, and nothing after.
bool IsPortableHead(const std::string& file, std::string* why);

}  // namespace qv::pack
