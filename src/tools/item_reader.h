// The builder's reader of an item's bytes: a file on disk, or a record of another show
// (its "Images" or "Musics" table) opened with the show's password, read through the
// package reader (app/stored_image.h) and checked there against the SHA-256 the item
// remembers when it has one. Failures become the make problems the builder reports. (The
// maker's grid and previews read items through the picture source, whose workers use the
// same package reader.)
#pragma once

#include <map>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "project/project.h"

namespace qv::pack {

struct TItemBytes {
  TBytes Bytes;
  double FileDateTime = 0;  // the file's modification time, or the record's stored one
  std::string Sha256;       // of Bytes, when the check computed it ("" otherwise)
};

class TItemReader {
 public:
  // passwords: of the shows items are taken from, by the show's absolute path; a show
  // missing here is opened with the passwords of the default session.
  explicit TItemReader(std::map<std::string, std::string> passwords = {});
  ~TItemReader();
  TItemReader(const TItemReader&) = delete;
  TItemReader& operator=(const TItemReader&) = delete;

  // The item's bytes; music: the item is a track (its show's "Musics" table). Each
  // show is opened once and kept open while the reader lives. Raises
  // project::EMakeError: UnreadableItem (the file or record cannot be read, the show has
  // no such record, the show is damaged), AccessDenied (the show's password is wrong or
  // missing), SourceChanged (the record's SHA-256 is not the item's).
  TItemBytes Read(const project::TItem& item, bool music);

 private:
  struct TShow;
  TShow& Open(const std::string& show);
  std::map<std::string, std::string> FPasswords;
  std::map<std::string, std::unique_ptr<TShow>> FShows;
};

}  // namespace qv::pack
