// One project as the maker edits it: the project itself, the file it was opened from
// or last saved to, whether it has changes not saved yet, and the passwords of the
// shows its items come from. The window shows it and asks the questions; the document
// keeps the state and reads and writes the file.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "project/project.h"

namespace qv::project {

class TProjectDocument {
 public:
  // The project being edited. Views keep references to it: it stays the same object for
  // the document's whole life, and opening a project replaces its contents.
  TProject& Project() { return FProject; }
  const TProject& Project() const { return FProject; }

  // The project file (absolute), empty before the first save.
  const std::string& File() const { return FFile; }
  // The file's name without its folder and extension, or untitled when there is none.
  std::string Title(const std::string& untitled) const;
  bool Modified() const { return FModified; }
  void SetModified(bool on) { FModified = on; }

  // An empty project: no file, no changes, no passwords.
  void New();
  // Reads the project file at path (absolute) into the document, which then has no
  // changes and no passwords. Throws what Load throws, leaving the document as it was.
  void Open(const std::string& path);
  // A project read from a show (no file yet, and changed: it was never saved), with the
  // password that opened that show, if any.
  void OpenFromShow(TProject p, const std::string& show, std::optional<std::string> password);
  // Writes current (the project as the window has it, its settings from the panel) to
  // path, ".qvproj" added when the name has no extension; current becomes the document's
  // settings and package options and the path its file, without changes. Returns the
  // path written. Throws what Save throws, leaving the document as it was.
  std::string SaveAs(const TProject& current, std::string path);

  // The passwords of the shows the items come from, by the show's path.
  const std::map<std::string, std::string>& ShowPasswords() const { return FShowPasswords; }
  // The password of the show opened last, used again when the panel has none typed.
  const std::optional<std::string>& OpenedShowPassword() const { return FOpenedShowPassword; }

 private:
  TProject FProject;
  std::string FFile;
  bool FModified = false;
  std::map<std::string, std::string> FShowPasswords;
  std::optional<std::string> FOpenedShowPassword;
};

}  // namespace qv::project
