// The media catalogue: the one way the slideshow and the browser reach the images and
// music stored in the package. It owns three read-only cursors over the package (no one
// else touches them), the play orders and the current positions, reads thumbnails, and
// extracts the current music track to a file the audio player can open. The pictures
// themselves are read and decoded by the picture source (picture/picture_source.h),
// whose workers read through readers of their own (app/stored_image.h).
//
// Every operation swallows its own failures and keeps the state it reached; none
// throws and none reports anything. The catalogue never calls back into a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_record.h"
#include "app/startup.h"
#include "app/stored_image.h"
#include "db/table.h"

namespace qv {

// A uniform pick in 0 ... k-1 (k >= 1).
using TRandomPick = std::function<int32_t(int32_t k)>;
// Makes a freshly seeded pick; called once per shuffled order.
using TRandomSource = std::function<TRandomPick()>;
// The default source: a Mersenne Twister seeded from the clock at each call.
TRandomSource ClockRandomSource();

// Builds an order of n entries: 0 ... n-1, or with shuffle a permutation drawn in two
// passes from one pick (each pass draws the entries from an ordered list, removing each
// one drawn; the second pass draws from the result of the first).
std::vector<int32_t> BuildOrder(int32_t n, bool shuffle, const TRandomPick& pick);

// The extension of a stored track name that the extracted file gets: from the last dot
// to the end when that dot follows the last '\' or ':' and is followed by 1 to 10 ASCII
// letters or digits only; otherwise empty.
std::string MusicExtension(const std::string& storedName);

class TMediaCatalogue {
 public:
  TMediaCatalogue();
  // Closes the cursors, deletes the extracted track and removes the private folder.
  ~TMediaCatalogue();
  TMediaCatalogue(const TMediaCatalogue&) = delete;
  TMediaCatalogue& operator=(const TMediaCatalogue&) = delete;

  // Takes over the start-up fields.
  void SetStartup(const TStartupState& s);

  // ---- injected services ----
  void SetRandomSource(TRandomSource source) { FRandomSource = std::move(source); }
  // Whether the machine can play audio at all; without it MusicCount becomes 0.
  // Default: no audio.
  void SetWaveOutAvailable(std::function<bool()> check) { FWaveOutAvailable = std::move(check); }

  // ---- images ----
  // (Re)opens ImageDB; ImageCount := its record count; CurImage := 0; builds ImageOrder,
  // shuffled when AllowRandom and SS_RandomPlay are both true.
  void OpenImages(bool AllowRandom);
  // (Re)opens ThumbDB on "Thumbs".
  void OpenThumbs();
  void BuildImageOrder(bool Shuffle);
  // CurImage := Index; returns the record (0-based) at ImageOrder[Index], or -1 when
  // Index lies outside the order. The window shows that record's picture.
  int32_t LoadImage(int32_t Index);
  // LoadImage of CurImage, after moving an out-of-range CurImage to 0.
  int32_t LoadCurrentImage();
  bool HasPrevImage() const { return CurImage > 0; }
  bool HasNextImage() const { return CurImage < ImageCount - 1; }
  // Position moves.
  void PrevImage();
  void NextImage();
  void FirstImage();
  void LastImage();
  // The record (0-based) at a position of the play order; -1 outside it.
  int32_t RecordAt(int32_t Index) const;
  int32_t CurRecord() const { return RecordAt(CurImage); }
  // Where the package lies, for readers of its own (the picture source's workers).
  TPackageRef Package() const { return {DatabaseFile, StartOffset}; }
  // Reads an image record (0-based) through the catalogue's own cursor.
  bool ReadImage(int32_t Record, TStoredImage& Out);

  // ---- thumbnails ----
  // Reads thumbnail record (0-based) of "Thumbs"; false when it cannot be read (Out
  // then holds what was read before the failure).
  bool ReadThumbnail(int32_t Record, TStoredThumbnail& Out);

  // ---- music ----
  // (Re)opens MusicDB; MusicCount := its record count; CurMusic := 1; builds MusicOrder
  // (shuffled when SS_Music is 2); then MusicCount := 0 when no audio is available.
  void OpenMusic();
  void BuildMusicOrder(bool Shuffle);
  bool HasMusic() const { return MusicCount > 0; }
  bool HasNextMusic() const { return HasMusic() && CurMusic < MusicCount - 1; }
  // CurMusic := Index, then writes the track at MusicOrder[Index] to
  // TempFolder + "QXSLMusic" + MusicExtension(its name), deleting the previous track
  // file first. The file is created anew (never through an existing link), mode 0600.
  void ExtractMusic(int32_t Index);
  void NextMusic();
  void FirstMusic();

  // Closes the images' and thumbnails' cursors (a window closing).
  void CloseImages();
  // Closes the music cursor.
  void CloseMusic();
  // The start page's close: closes the three cursors and deletes the extracted track.
  void Close();

  // ---- state (read by the windows; the slideshow also sets CurImage) ----
  std::string DatabaseFile;
  int32_t StartOffset = 0;
  // Where the private folder for the track is made (see TStartupState).
  std::string TempParent;
  // The folder the track is extracted into, ending in '/': empty until the first
  // extraction makes a private folder inside TempParent. A folder set here by the
  // owner is used as it is.
  std::string TempFolder;
  int32_t OSClass = 0;
  // Borrowed; the start page owns the record and keeps it alive longer than this
  // catalogue. Null reads as a record of zeros (stored order, no music shuffle).
  const TSSExeSettings* ShowSettings = nullptr;

  int32_t ImageCount = 0;
  int32_t CurImage = 0;
  std::vector<int32_t> ImageOrder;

  int32_t MusicCount = 0;
  int32_t CurMusic = 0;
  std::vector<int32_t> MusicOrder;
  std::string MusicTempFile;

 private:
  TTinyTable ImageDB;
  TTinyTable MusicDB;
  TTinyTable ThumbDB;

  void OpenCursor(TTinyTable& cursor, const std::string& tableName);
  TRandomPick NewPick();

  TRandomSource FRandomSource;
  std::function<bool()> FWaveOutAvailable;
  TPrivateTempFolder FTempFolderOwner;
};

}  // namespace qv
