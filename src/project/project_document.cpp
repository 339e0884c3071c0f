/*
 * Swaps projects in and out of the document and keeps the file name, modified flag and passwords
 * matching, calling Load and Save before any member changes so that their exceptions leave it
 * intact.
 */
#include "project/project_document.h"

#include <filesystem>

namespace qv::project {

std::string TProjectDocument::Title(const std::string& untitled) const {
  if (FFile.empty()) return untitled;
  return std::filesystem::path(FFile).stem().string();
}

void TProjectDocument::New() {
  FProject = TProject();
  FFile.clear();
  FModified = false;
  FShowPasswords.clear();
  FOpenedShowPassword.reset();
}

void TProjectDocument::Open(const std::string& path) {
  TProject p = Load(path);
  FProject = std::move(p);
  FFile = path;
  FModified = false;
  FShowPasswords.clear();
  FOpenedShowPassword.reset();
}

void TProjectDocument::OpenFromShow(TProject p, const std::string& show,
                                    std::optional<std::string> password) {
  FProject = std::move(p);
  FFile.clear();
  FModified = true;
  FShowPasswords.clear();
  // The map takes its copy here, because the next statement moves the string out of password.
  if (password) FShowPasswords[show] = *password;
  FOpenedShowPassword = std::move(password);
}

std::string TProjectDocument::SaveAs(const TProject& current, std::string path) {
  // A name such as "trip.v2" already has an extension and is kept; "trip" becomes "trip.qvproj".
  if (std::filesystem::path(path).extension().empty()) path += ".qvproj";
  Save(current, path);
  FProject.Settings = current.Settings;
  FProject.Package = current.Package;
  FFile = path;
  FModified = false;
  return path;
}

}  // namespace qv::project
