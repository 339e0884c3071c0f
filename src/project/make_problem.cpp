/*
 * Words a problem as an English sentence and builds problems from their common parts. Text() picks
 * the sentence by Kind and reads just the fields that kind needs, so the maker of a problem must
 * fill them: MakeProblem sets Source and Detail, while Name, Other, Music and Fault are set
 * afterwards. EMakeError calls Text() once, on construction, so changing its Problem later does
 * not change what().
 */
#include "project/make_problem.h"

namespace qv::project {

namespace {

// "SOURCE: " before a sentence about it, nothing when no source is known.
std::string At(const std::string& source) {
  return source.empty() ? source : source + ": ";
}

}  // namespace

std::string TProblem::Text() const {
  switch (Kind) {
    case TProblemKind::NoItems:
      return "no pictures and no music to put in the show";
    case TProblemKind::BadName:
      // Any Fault other than TooLong, None included, gets the sentence about characters.
      if (Fault == package::TNameFault::TooLong)
        return Source + ": the name \"" + Name + "\" is longer than the " +
               std::to_string(package::kStoredNameBytes) + " bytes a show can store.";
      return Source + ": the name \"" + Name +
             "\" has characters a show cannot store (only those of code page 936).";
    case TProblemKind::SameName:
      return std::string("Two ") + (Music ? "tracks" : "pictures") + " have the same name \"" +
             Name + "\": " + Other + " and " + Source + ".";
    case TProblemKind::MissingFile:
      return Source + ": the file is missing.";
    case TProblemKind::MissingShow:
      return Source + ": the show this file is taken from is missing.";
    case TProblemKind::AccessDenied:
      // With no source known, the bare phrase stands alone, without prefix or password hint.
      return At(Source) + "访问被拒绝" +
             (Source.empty() ? "" : " (the show's password is wrong or missing)");
    case TProblemKind::SourceChanged:
      return Source + ": " + Name + " is not the same as when it was added (its SHA-256 differs)";
    case TProblemKind::UnreadableItem:
      return At(Source) + Detail;
    case TProblemKind::NotMedia:
      return Source + ": not a picture or music file";
    case TProblemKind::Undecodable:
      return Source + ": a " + Detail + " picture that cannot be decoded";
    case TProblemKind::NothingStorable:
      return "none of the inputs is a picture or music file" +
             (Detail.empty() ? std::string() : " (" + Detail + ")");
    case TProblemKind::NoSpace:
      return "not enough space on the disk for " + Source;
    case TProblemKind::Cancelled:
      return "the build was cancelled";
    case TProblemKind::NoRuntime:
      // Detail chooses the sentence: filled, something was found but refused; empty, nothing was
      // found.
      if (!Detail.empty()) return Source + " is not a portable runtime: " + Detail;
      return "portable runtime not found: " + Source +
             " (give it with --runtime, or make a thin show with --thin)";
    case TProblemKind::NoPlayer:
      return "player not found: " + Source + " (give it with --player)";
    case TProblemKind::Io:
      // Leaves the switch for the return below it, where Detail is the whole sentence.
      break;
  }
  return Detail;
}

TProblem MakeProblem(TProblemKind kind, std::string source, std::string detail) {
  TProblem p;
  p.Kind = kind;
  p.Source = std::move(source);
  p.Detail = std::move(detail);
  return p;
}

}  // namespace qv::project
