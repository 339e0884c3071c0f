// Extraction of music tracks off the owner's thread (the GUI thread): one worker thread
// reads a track through a read-only cursor of its own on the package and writes it into
// the catalogue's private folder; the result goes back to the owner's thread through a
// post the caller gives. The catalogue (app/catalogue.h) owns one of these and offers
// it as ExtractMusicAsync.
//
// Threads: Request, Cancel and the destructor run on the owner's thread. The worker's
// cursor sits on a database connection of its own (an explicit database object on the
// package: its own file handle, table storage and cipher state), opened and closed on
// the owner's thread, where every other cursor of the program opens and closes. So the
// engine's registry and sessions change on one thread only, and while the worker reads
// the music table it shares no engine object with the cursors of the owner's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/bytes.h"

namespace qv {

class TTinyDatabase;
class TTinyTable;

// Runs a closure later on the thread that owns the catalogue (the GUI thread's event
// loop in the program, a queue the test drains in tests). Callable from any thread.
using TPostToOwner = std::function<void(std::function<void()>)>;

// Deletes previous (when not empty), then writes bytes to folder + "QXSLMusic" + ext,
// created anew (never through an existing file or link) with mode 0600. Returns the
// path, also when writing failed (then *written is false).
std::string WriteMusicTempFile(const std::string& folder, const std::string& ext,
                               const std::string& previous, const TBytes& bytes, bool* written);

class TMusicExtractor {
 public:
  struct TRequest {
    std::string DatabaseFile;
    int32_t StartOffset = 0;
    // 0-based record number in the music table; negative: nothing to read (the request
    // fails, through the post like any other).
    int32_t Record = -1;
    // The private folder, ending in '/'; empty: the request fails.
    std::string Folder;
    // The track file the owner extracted last: deleted before the new one is written.
    std::string Previous;
  };
  // Runs on the owner's thread: ok is true when file was written; file is empty when
  // nothing was read.
  using TDone = std::function<void(bool ok, const std::string& file)>;

  TMusicExtractor();
  // Cancels and ends the worker thread.
  ~TMusicExtractor();
  TMusicExtractor(const TMusicExtractor&) = delete;
  TMusicExtractor& operator=(const TMusicExtractor&) = delete;

  // Queues the request, replacing one not yet started; a request already running then
  // writes nothing and reports nothing. done runs through post on the owner's thread,
  // only when no newer request or Cancel came meanwhile. Opens the worker's cursor when
  // it is not open; when that fails, the request fails.
  void Request(const TRequest& request, TPostToOwner post, TDone done);
  // Drops a request not yet started, keeps the one running from reporting, waits until
  // the worker is idle and closes its cursor. A file the worker wrote that no done
  // handed over (keep names the one that was) is deleted.
  void Cancel(const std::string& keep);
  // Blocks until the worker has nothing left to do (tests).
  void WaitIdle();
  // A request is queued or running.
  bool Busy() const;

 private:
  struct TShared;
  void Run();
  void CloseCursor();

  std::shared_ptr<TShared> FShared;
  std::unique_ptr<TTinyDatabase> FDatabase;
  std::unique_ptr<TTinyTable> FCursor;  // on FDatabase; set only once open
  std::string FCursorFile;
  int32_t FCursorOffset = 0;
};

}  // namespace qv
