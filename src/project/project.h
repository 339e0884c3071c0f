// A show project: what a show is made from, held in a .qvproj file. The maker edits one
// and quorvex-pack builds from one ("build --project"), so both make the same show.
//
// The file is JSON:
//   {"settings": {...},                       // the object "quorvex-pack dump" prints
//    "package":  {"compress": false, "encrypted": false, "cipher": "Blowfish", "mode": 1,
//                 "thin": false, "thumbnail": "start.jpg",   // how the show is written
//                 "motion": "gentle"},  // the slides pan and zoom; absent or "off": still
//    "pictures": [ITEM...], "music": [ITEM...]}
// where an ITEM is a file on disk
//   {"path": "photos/a.jpg", "name": "a.jpg"}            (a bare string: the path, named
//                                                         by its file name)
// or a file taken from an existing show
//   {"show": "old.show", "record": 3, "name": "a.jpg", "sha256": "..."}.
// A picture's own pan and zoom is its member "motion": "x y w h x y w h" (slide_motion.h's
// MotionText); without it the picture takes the default move.
// Paths are relative to the project file's folder where they can be: inside it, or at
// most two folders above it and not only under the root ("../photos/a.jpg"); absolute
// otherwise (another disk, another user's folder). The password itself is never
// written: "encrypted" asks for one when the show is made. Settings missing from
// "settings", and a missing "package", "pictures" or "music", take the defaults; other
// members are ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "project/make_problem.h"

namespace qv::project {

// One picture or track of a project.
struct TItem {
  // Where the bytes come from: a file (Path, absolute in memory), or record Record of the
  // table "Images"/"Musics" of the show Show (absolute path) when Show is not empty;
  // Record is the record's position in the table's stored order, from 0.
  std::string Path;
  std::string Show;
  int32_t Record = -1;
  std::string Sha256;  // of a show's record, as stored there ("" unknown)
  // The name stored in the package: relative to the folder the file was added from, or
  // its file name when it was added on its own. Forward slashes.
  std::string StoredName;
  // A picture's own pan and zoom (set by hand in the maker); none: the default move of
  // a show with motion.
  std::optional<TSlideMotion> Motion;

  // Known facts, filled by whoever looks at the file (not saved in the project file).
  int64_t Size = -1;           // bytes; -1 not known yet
  double FileDateTime = 0;     // modification time (days since 1899-12-30, local)
  double TakenDateTime = 0;    // EXIF DateTimeOriginal; 0 unknown
  std::string Problem;         // non-empty: why the player cannot use it (not stored)

  bool FromShow() const { return !Show.empty(); }
  // A key that stays the same for the item while it is in a project (source + name).
  std::string Key() const;
};

enum class TSort { ByName, ByDateTaken };

// How the package is written; the password is held only in memory.
struct TPackageOptions {
  bool Compress = false;
  bool Encrypted = false;
  std::string Cipher = "Blowfish";  // Blowfish, Twofish or Gost
  int Mode = 1;                     // 0 ... 4
  std::string Thumbnail;            // start page picture (absolute); "" the first picture
  // A thin show (the player and the package) plays only where Quorvex is installed; a
  // portable one everywhere.
  bool Thin = false;
  // Pan and zoom of the slides; kept beside the settings record, not in it (readers of
  // the settings refuse what they do not know).
  TMotionMode Motion = TMotionMode::Off;
  bool operator==(const TPackageOptions&) const = default;
};

struct TProject {
  TSSExeSettings Settings;  // a new project: DefaultShowSettings()
  TPackageOptions Package;
  std::vector<TItem> Pictures;
  std::vector<TItem> Music;

  TProject();
};

// Files of the inputs in order with their stored names: a file given on its own is named
// by its file name; a folder is walked recursively in natural name order and each file
// is named by its path relative to that folder ("day1/a.jpg"). keepPaths names every
// file by its absolute path instead (the builder's --keep-paths). Problems (unreadable
// folders, missing inputs) are reported through skipped as "path: reason".
std::vector<TItem> ExpandInputs(const std::vector<std::string>& inputs, bool keepPaths,
                                std::vector<std::string>& skipped);

// Natural order: digit runs compare by value, other text without regard to case.
bool NaturalLess(const std::string& a, const std::string& b);

// Whether a file name is a music file by its extension (mp3, wav, wma, ogg, flac, m4a).
bool IsMusicName(const std::string& path);

// Adds files and folders: music files go to Music, everything else to Pictures, in
// the order ExpandInputs gives, at position 'at' of the pictures (-1: at the end).
// Files already in the project (same path) are not added twice. Returns how many were
// added.
int AddInputs(TProject& p, const std::vector<std::string>& inputs, int at,
              std::vector<std::string>& skipped);

// Moves the items at positions 'rows' (any order) so that they stand together, in their
// present order, before the item that was at position 'before' (size(): at the end).
void MoveItems(std::vector<TItem>& items, std::vector<int> rows, int before);
// Removes the items at positions 'rows' (any order, duplicates allowed).
void RemoveItems(std::vector<TItem>& items, std::vector<int> rows);
// Sorts stably by stored name (natural order) or by date taken (an item without one
// counts by its file date), optionally reversed.
void SortItems(std::vector<TItem>& items, TSort by, bool reversed);

// The project file's JSON; paths relative to projectFile's folder where they can be.
nlohmann::ordered_json ToJson(const TProject& p, const std::string& projectFile);
// Reads a project file's JSON; relative paths are taken from projectFile's folder. Throws
// EProjectError naming what is wrong (a member of the wrong type, an unknown setting, an
// item without a source, a cipher or mode out of range).
TProject FromJson(const nlohmann::json& j, const std::string& projectFile);

// Reads and writes project files; failures raise EProjectError naming the file and the
// reason. Save writes a temporary file beside the target, flushes it to the disk and
// renames it into place, so a failed save leaves the old file as it was.
TProject Load(const std::string& projectFile);
void Save(const TProject& p, const std::string& projectFile);

// What stops the project from being made (empty: nothing): no picture and no track
// (NoItems); a stored name outside the package's name rule (BadName); two pictures (or two
// tracks) with the same stored name (SameName); a missing file or source show
// (MissingFile, MissingShow). Each problem names the file.
std::vector<TProblem> Check(const TProject& p);
// The same problems as English sentences.
std::vector<std::string> Validate(const TProject& p);

class EProjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qv::project
