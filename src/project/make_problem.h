// What stops a show from being made, as a kind with its parameters: the project's own
// checks (Check) and every failure of making the show (EMakeError) carry one. The maker
// words each kind in the user's language; quorvex-pack prints Text(), the English
// sentence.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/stored_name.h"

namespace qv::project {

enum class TProblemKind {
  NoItems,          // the project has no picture and no track
  BadName,          // Source's stored Name cannot be stored (Fault says why)
  SameName,         // two items of one list (Music: the tracks) share Name: Other and Source
  MissingFile,      // the file Source is missing
  MissingShow,      // the show Source an item is taken from is missing
  AccessDenied,     // the password of the show Source is wrong or missing
  SourceChanged,    // record Name of the show Source no longer has the SHA-256 it had
  UnreadableItem,   // Source cannot be read: Detail
  NotMedia,         // Source is neither a picture nor a music file
  Undecodable,      // Source is a picture in format Detail that cannot be decoded
  NothingStorable,  // none of the inputs is a picture or music file (Detail: the first)
  NoSpace,          // not enough space on the disk for the show Source
  Cancelled,        // the user stopped it
  NoRuntime,        // no portable runtime at Source (Detail: why it is not one, or "")
  NoPlayer,         // no player at Source for a thin show
  Io,               // anything else: Detail says what and why
};

struct TProblem {
  TProblemKind Kind = TProblemKind::Io;
  std::string Source;  // the file, show or folder concerned
  std::string Name;    // a stored name
  std::string Other;   // SameName: the first item's source
  std::string Detail;  // the system's or the engine's own words
  bool Music = false;  // SameName: among the tracks
  package::TNameFault Fault = package::TNameFault::None;

  // The English sentence quorvex-pack prints.
  std::string Text() const;
};

// A failure of making a show, with its kind; what() is Problem.Text().
class EMakeError : public std::runtime_error {
 public:
  explicit EMakeError(TProblem p) : std::runtime_error(p.Text()), Problem(std::move(p)) {}
  TProblem Problem;
};

// Shorthands for the common cases.
TProblem MakeProblem(TProblemKind kind, std::string source = {}, std::string detail = {});

}  // namespace qv::project
