// Making a show: a copy of the player with a package appended, built from pictures,
// music and settings. The output is written to a temporary file beside the target,
// flushed, made executable and renamed into place, so an interrupted, cancelled or
// failed build never leaves a half show under the final name.
//
// BuildShow may run on any thread (the maker runs it on a worker thread); it decodes
// pictures on a few threads of its own and calls progress on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/settings_record.h"
#include "project/project.h"

namespace qv::pack {

struct TBuildOptions {
  std::string Out;
  std::string Player;
  // What goes into the show, in order, with the names stored for them (TItem::StoredName).
  // An item is a file (TItem::Path) or a record of an existing show (TItem::Show, Record,
  // Sha256: the bytes are read from that show's package and must still have that SHA-256
  // when Sha256 is not empty). Pictures go to the table "Images", Music to "Musics".
  // A picture that cannot be decoded is skipped and reported, as is any unreadable file.
  std::vector<project::TItem> Pictures;
  std::vector<project::TItem> Music;
  TSSExeSettings Settings;
  std::optional<std::string> Thumbnail;  // start page picture; else the first image
  bool Compress = false;
  std::optional<std::string> Password;  // never printed
  std::string Cipher = "Blowfish";
  int Mode = 1;
  // Gentle: the slides pan and zoom; "Images" then gets the "motion" field, holding each
  // picture's own move (TItem::Motion), or for a picture taking the default move the
  // faces found in it as its focus ("focus x y w h"), or "auto" when none were found.
  // Off writes the show as shows always were.
  TMotionMode Motion = TMotionMode::Off;
  // Passwords of the existing shows items are taken from, by the show's absolute path
  // (TItem::Show). A show missing here is opened without a password.
  std::map<std::string, std::string> ShowPasswords;
  // A show for a quick look (the maker's preview): pictures are not decoded, so no
  // thumbnails and no start page picture are made and a picture that cannot be decoded
  // is stored anyway; the date taken is read from the picture's metadata alone.
  bool QuickLook = false;
  // For a quick look of a moving show, which looks for no faces itself: the faces found
  // in pictures already (the maker's previews), by TItem::Key, stored as the focus of
  // those pictures' default moves.
  std::map<std::string, TMotionRect> KnownFaces;
  // A quick look of a moving show that looks for the faces of the other pictures all
  // the same (a video is made of it): their focus is what a full build stores.
  bool QuickLookFaces = false;
};

struct TBuildReport {
  int Images = 0;
  int Tracks = 0;
  std::vector<project::TProblem> Skipped;  // what was left out, and why
  int64_t PlayerBytes = 0;
  int64_t PackageBytes = 0;
};

// Raised by BuildShow when progress returned false; nothing is left behind then.
class EBuildCancelled : public project::EMakeError {
 public:
  EBuildCancelled() : project::EMakeError(project::MakeProblem(project::TProblemKind::Cancelled)) {}
};

// Called before each item is added (done: items finished so far, of total; current: the
// file being added, its path or "SHOW: stored name" for an item of an existing show) and
// once at the end (done == total, current ""). Returning false cancels the build.
using TBuildProgress = std::function<bool(int done, int total, const std::string& current)>;

// What an input file is, by extension (music) or by content (pictures).
enum class TInputKind { Picture, Music, Other };
TInputKind ClassifyByName(const std::string& path);

// The "imagetype" code of a detected format name (0 "N/A" for formats outside the list);
// the extension tells TIFF-based camera RAW files apart.
int ImageTypeCode(const std::string& format, const std::string& path);

// Builds the show, written atomically (base/atomic_file.h). Raises EBuildCancelled when
// cancelled and project::EMakeError with the failure's kind otherwise (NoSpace "not
// enough space on the disk for SHOW", Io "cannot create a file in FOLDER: Permission
// denied", AccessDenied "SHOW: 访问被拒绝 ..." for a source show whose password is wrong
// or missing, SourceChanged for a source record whose SHA-256 differs, NothingStorable,
// NoItems), always after removing the temporary file. An item whose stored name a show
// cannot hold is left out and reported, as an unreadable file is.
TBuildReport BuildShow(const TBuildOptions& opt, const TBuildProgress& progress = {});

// The build options that make the project's show at out with player: its settings,
// pictures, music, start picture and package options. password encrypts the show when
// the project asks for encryption (the caller checks that one is given then);
// showPasswords open the shows items are taken from.
TBuildOptions OptionsFromProject(const project::TProject& p, const std::string& out,
                                 const std::string& player,
                                 const std::optional<std::string>& password,
                                 const std::map<std::string, std::string>& showPasswords = {});

}  // namespace qv::pack
