// An existing show as a project: its settings, package options and stored files, so
// that the maker can change a show without the original files.
#pragma once

#include <optional>
#include <string>

#include "project/project.h"

namespace qv::pack {

// Reads the show's package (found through its trailer) with password. The project's
// settings are the show's; its pictures and music are the show's records in stored
// order, as items of that show (Show: the show's absolute path, Record: the record's
// position in stored order, Sha256 and StoredName as stored, Size the data's size,
// FileDateTime and TakenDateTime as stored). Package options (compression, encryption,
// cipher, mode) and the motion mode are the show's, and each picture's own move is the
// one stored for it; the start picture is the first picture's.
// Raises EDatabaseError "访问被拒绝" for a wrong or missing password (as the other
// commands report it) and "应用程序已损坏！" for a file without a valid package.
project::TProject ProjectFromShow(const std::string& showPath,
                                  const std::optional<std::string>& password);

}  // namespace qv::pack
