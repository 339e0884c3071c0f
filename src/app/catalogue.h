// The media catalogue: the one way the slideshow and the browser reach the images and
// music stored in the package. It owns two read-only cursors and a reader of the
// thumbnail records over the package (no one else touches them), the play orders and the
// current positions, reads the thumbnails' facts, and extracts the current music track
// to a file the audio player can open, at once or on a worker thread (ExtractMusicAsync). The pictures themselves are read and decoded by
// the picture source (picture/picture_source.h), whose workers read through readers of
// their own (app/stored_image.h).
//
// Every operation swallows its own failures and keeps the state it reached; none
// throws and none reports anything. The catalogue never calls back into a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/music_extractor.h"
#include "app/settings_record.h"
#include "app/slide_motion.h"
#include "app/startup.h"
#include "app/stored_image.h"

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

  // ---- where the package lies, and the show's settings ----
  TPackageRef Package() const { return {FDatabaseFile, FStartOffset}; }
  // Reads the package that lies there from now on (the Open calls open the cursors).
  void UsePackage(TPackageRef package);
  // Borrowed; the owner keeps the record alive longer than this catalogue. Null reads as
  // a record of zeros (stored order, no music shuffle).
  void UseSettings(const TSSExeSettings* settings) { FShowSettings = settings; }
  const TSSExeSettings* Settings() const { return FShowSettings; }
  int32_t OSClass() const { return FOSClass; }
  // The folder the track is extracted into, ending in '/': empty until the first
  // extraction makes a private folder inside the start-up's temporary folder.
  const std::string& TempFolder() const { return FTempFolder; }
  // Extracts tracks into folder (ending in '/') as it is, instead of a private folder.
  void ExtractInto(std::string folder) { FTempFolder = std::move(folder); }

  // ---- images ----
  // (Re)opens ImageDB; ImageCount := its record count; the position := 0; builds the
  // image order, shuffled when AllowRandom and SS_RandomPlay are both true.
  void OpenImages(bool AllowRandom);
  // (Re)opens the reader of "Thumbs" (app/stored_image.h).
  void OpenThumbs();
  void BuildImageOrder(bool Shuffle);
  int32_t ImageCount() const { return FImageCount; }
  // Whether the show moves its slides: Gentle when its "Images" table has the "motion"
  // field. Found by OpenImages; Off before it and when the table cannot be opened.
  TMotionMode MotionMode() const { return FMotionMode; }
  // The position in the play order the windows stand at.
  int32_t CurImage() const { return FCurImage; }
  const std::vector<int32_t>& ImageOrder() const { return FImageOrder; }
  // The position := Index; returns the record (0-based) at that position of the order,
  // or -1 when Index lies outside the order. The window shows that record's picture.
  int32_t LoadImage(int32_t Index);
  // LoadImage of the position, after moving an out-of-range position to 0.
  int32_t LoadCurrentImage();
  bool HasPrevImage() const { return FCurImage > 0; }
  bool HasNextImage() const { return FCurImage < FImageCount - 1; }
  // Position moves. SeekImage stands at Index without loading (a step to come).
  void PrevImage();
  void NextImage();
  void FirstImage();
  void LastImage();
  void SeekImage(int32_t Index) { FCurImage = Index; }
  // Stands at the first position of the order that holds record; false (and the
  // position unchanged) when the order has no such record.
  bool SeekRecord(int32_t record);
  // The record (0-based) at a position of the play order; -1 outside it.
  int32_t RecordAt(int32_t Index) const;
  int32_t CurRecord() const { return RecordAt(FCurImage); }

  // ---- thumbnails ----
  // Reads thumbnail record (0-based) of "Thumbs", its blob only when WithData (the
  // strip takes the facts here and its pictures from the picture source); false when it
  // cannot be read or the thumbnails are closed (Out then holds what was read before the
  // failure).
  bool ReadThumbnail(int32_t Record, TStoredThumbnail& Out, bool WithData = true);

  // ---- music ----
  // (Re)opens MusicDB; MusicCount := its record count; the track := 1; builds the music
  // order (shuffled when SS_Music is 2); then MusicCount := 0 when no audio is available.
  void OpenMusic();
  void BuildMusicOrder(bool Shuffle);
  int32_t MusicCount() const { return FMusicCount; }
  // The position in the music order of the track playing (or being extracted).
  int32_t CurMusic() const { return FCurMusic; }
  const std::vector<int32_t>& MusicOrder() const { return FMusicOrder; }
  // The extracted track's file; empty before the first extraction.
  const std::string& MusicTempFile() const { return FMusicTempFile; }
  bool HasMusic() const { return FMusicCount > 0; }
  bool HasNextMusic() const { return HasMusic() && FCurMusic < FMusicCount - 1; }
  // The track := Index, then writes the track at MusicOrder[Index] to
  // TempFolder + "QXSLMusic" + MusicExtension(its name), deleting the previous track
  // file first. The file is created anew (never through an existing link), mode 0600.
  void ExtractMusic(int32_t Index);
  void NextMusic();
  void FirstMusic();

  // Closes the images' cursor and the thumbnails' reader (a window closing).
  void CloseImages();
  // Closes the music cursor.
  void CloseMusic();
  // The track := Index at once; then a worker thread reads the track at MusicOrder[Index]
  // through a read-only cursor of its own and writes it by the rules of ExtractMusic.
  // Afterwards, on the owner's thread through post: MusicTempFile names the new file and
  // ready(true) runs, or ready(false) when the track could not be read or written (an
  // Index outside the order, a damaged record, no private folder). A newer request,
  // CancelMusicExtraction, OpenMusic, ExtractMusic and Close supersede an older request:
  // its ready never runs.
  using TMusicReady = std::function<void(bool ok)>;
  void ExtractMusicAsync(int32_t Index, TPostToOwner post, TMusicReady ready);
  // Drops the request not yet started, waits for the track being written, closes the
  // worker's cursor and deletes a file it wrote that no ready took.
  void CancelMusicExtraction();
  // Blocks until the worker is idle (tests).
  void WaitMusicExtraction();

  // The start page's close: closes the cursors and the thumbnails' reader, and deletes
  // the extracted track.
  void Close();

 private:
  std::string FDatabaseFile;
  int32_t FStartOffset = 0;
  // Where the private folder for the track is made (see TStartupState).
  std::string FTempParent;
  std::string FTempFolder;
  int32_t FOSClass = 0;
  const TSSExeSettings* FShowSettings = nullptr;

  int32_t FImageCount = 0;
  TMotionMode FMotionMode = TMotionMode::Off;
  int32_t FCurImage = 0;
  std::vector<int32_t> FImageOrder;

  int32_t FMusicCount = 0;
  int32_t FCurMusic = 0;
  std::vector<int32_t> FMusicOrder;
  std::string FMusicTempFile;

  // Read-only cursors over the package, opened by the Open calls.
  std::unique_ptr<TTinyTable> ImageDB;
  std::unique_ptr<TTinyTable> MusicDB;
  std::unique_ptr<TImageRecordReader> FThumbReader;

  void OpenCursor(TTinyTable& cursor, const std::string& tableName);
  TRandomPick NewPick();

  TRandomSource FRandomSource;
  std::function<bool()> FWaveOutAvailable;
  // The private folder of the extracted track, made on the first extraction.
  const std::string& MakeTempFolder();
  TPrivateTempFolder FTempFolderOwner;
  std::unique_ptr<TMusicExtractor> FMusicExtractor;
};

}  // namespace qv
