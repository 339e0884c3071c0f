#include "app/music_extractor.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "app/catalogue.h"
#include "app/kestrin_utils.h"
#include "app/package_schema.h"
#include "base/failure_guard.h"
#include "base/file_util.h"
#include "db/database.h"
#include "db/table.h"

namespace qv {

std::string WriteMusicTempFile(const std::string& folder, const std::string& ext,
                               const std::string& previous, const TBytes& bytes, bool* written) {
  if (!previous.empty()) ForceDeleteFile(previous);
  const std::string path = folder + "QXSLMusic" + ext;
  ForceDeleteFile(path);
  const bool ok = WriteNewFile(path, bytes, 0600);
  if (written) *written = ok;
  return path;
}

struct TMusicExtractor::TShared {
  struct TJob {
    uint64_t Serial = 0;
    TRequest Request;
    TPostToOwner Post;
    TDone Done;
  };
  std::mutex M;
  std::condition_variable Changed;
  // The serial of the newest request; Cancel moves it on too, so that nothing older
  // reports.
  uint64_t Latest = 0;
  std::optional<TJob> Pending;
  bool Running = false;
  bool Stop = false;
  // The file the worker wrote last ("" none).
  std::string LastWritten;
  std::thread Worker;
};

TMusicExtractor::TMusicExtractor() : FShared(std::make_shared<TShared>()) {}

TMusicExtractor::~TMusicExtractor() {
  Cancel({});
  {
    std::lock_guard lock(FShared->M);
    FShared->Stop = true;
  }
  FShared->Changed.notify_all();
  if (FShared->Worker.joinable()) FShared->Worker.join();
}

void TMusicExtractor::Request(const TRequest& request, TPostToOwner post, TDone done) {
  TShared& s = *FShared;
  // The cursor is opened here, on the owner's thread; a new package means a new cursor,
  // which needs the worker idle.
  bool idle;
  {
    std::lock_guard lock(s.M);
    idle = !s.Running && !s.Pending;
  }
  // FCursor is set only once its open succeeded; while the worker runs it is not asked
  // anything here.
  bool cursorOk =
      FCursor && FCursorFile == request.DatabaseFile && FCursorOffset == request.StartOffset;
  if (!cursorOk) {
    if (!idle) Cancel(request.Previous);
    cursorOk = SwallowFailures("music cursor", [&] {
      CloseCursor();
      // A connection of the worker's own (its own file handle, table storage and
      // cipher state), so that nothing the worker reads through is shared with the
      // cursors of the GUI thread. An encrypted show finds its password in the session,
      // where the password prompt put it when the show was opened.
      static std::atomic<uint64_t> serial{0};
      auto database = std::make_unique<TTinyDatabase>();
      database->SetDatabaseName("QvMusicWorker" + std::to_string(++serial));
      database->SetFileName(request.DatabaseFile);
      database->SetStartOffset(request.StartOffset);
      database->SetReadOnly(true);
      auto cursor = std::make_unique<TTinyTable>();
      cursor->SetDatabaseName(database->DatabaseName());
      cursor->SetTableName(package::musics::kTable);
      cursor->SetReadOnly(true);
      FDatabase = std::move(database);
      cursor->Open();
      FCursor = std::move(cursor);
      FCursorFile = request.DatabaseFile;
      FCursorOffset = request.StartOffset;
    });
    if (!cursorOk) CloseCursor();
  }
  TShared::TJob job;
  job.Request = request;
  if (!cursorOk) job.Request.Record = -1;  // reported as a failure by the worker
  job.Post = std::move(post);
  job.Done = std::move(done);
  {
    std::lock_guard lock(s.M);
    job.Serial = ++s.Latest;
    s.Pending = std::move(job);
    if (!s.Worker.joinable()) s.Worker = std::thread([this] { Run(); });
  }
  s.Changed.notify_all();
}

void TMusicExtractor::Run() {
  TShared& s = *FShared;
  std::unique_lock lock(s.M);
  for (;;) {
    s.Changed.wait(lock, [&] { return s.Stop || s.Pending.has_value(); });
    if (s.Stop) return;
    TShared::TJob job = std::move(*s.Pending);
    s.Pending.reset();
    s.Running = true;
    lock.unlock();

    // Read the stored name and bytes through the worker's own cursor.
    bool read = false;
    std::string ext;
    TBytes bytes;
    const int32_t recNo = job.Request.Record + 1;
    if (job.Request.Record >= 0 && FCursor && !job.Request.Folder.empty()) {
      read = SwallowFailuresOr(false, "music read", [&] {
        TTinyTable& db = *FCursor;
        db.SetRecNo(recNo);
        if (!db.Active() || db.RecNo() != recNo) return false;
        ext = MusicExtension(db.FieldByName(package::musics::kFileName).AsString());
        auto stream = db.CreateBlobStream(db.FieldByName(package::musics::kMusicData), bmRead);
        bytes = stream->Bytes();
        return true;
      });
    }

    lock.lock();
    const bool current = job.Serial == s.Latest;
    std::string lastWritten = s.LastWritten;
    lock.unlock();

    // A superseded request writes nothing: the newer one replaces the file anyway.
    bool written = false;
    std::string file;
    if (current && read) {
      if (!SwallowFailures("music write", [&] {
            if (!lastWritten.empty() && lastWritten != job.Request.Previous)
              ForceDeleteFile(lastWritten);
            file =
                WriteMusicTempFile(job.Request.Folder, ext, job.Request.Previous, bytes, &written);
          }))
        written = false;
    }
    bytes = TBytes();

    lock.lock();
    if (!file.empty()) s.LastWritten = file;
    if (current && job.Post) {
      // The report checks on the owner's thread that it is still wanted: a newer
      // request or a Cancel in between, or the extractor gone, drops it.
      std::weak_ptr<TShared> weak = FShared;
      auto report = [weak, serial = job.Serial, done = std::move(job.Done), written, file] {
        std::shared_ptr<TShared> alive = weak.lock();
        if (!alive) return;
        {
          std::lock_guard g(alive->M);
          if (serial != alive->Latest) return;
        }
        if (done) done(written, file);
      };
      lock.unlock();
      SwallowFailures("music report", [&] { job.Post(std::move(report)); });
      lock.lock();
    }
    s.Running = false;
    s.Changed.notify_all();
  }
}

void TMusicExtractor::Cancel(const std::string& keep) {
  TShared& s = *FShared;
  std::string orphan;
  {
    std::unique_lock lock(s.M);
    ++s.Latest;
    s.Pending.reset();
    s.Changed.wait(lock, [&] { return !s.Running; });
    if (!s.LastWritten.empty() && s.LastWritten != keep) orphan = s.LastWritten;
    s.LastWritten.clear();
  }
  if (!orphan.empty()) ForceDeleteFile(orphan);
  CloseCursor();
}

void TMusicExtractor::CloseCursor() {
  // On the owner's thread, with the worker idle.
  SwallowFailures("music cursor close", [&] { FCursor.reset(); });
  SwallowFailures("music database close", [&] { FDatabase.reset(); });
}

void TMusicExtractor::WaitIdle() {
  TShared& s = *FShared;
  std::unique_lock lock(s.M);
  s.Changed.wait(lock, [&] { return !s.Running && !s.Pending; });
}

bool TMusicExtractor::Busy() const {
  std::lock_guard lock(FShared->M);
  return FShared->Running || FShared->Pending.has_value();
}

}  // namespace qv
