// Databases and sessions. Cursors never open files themselves: they name a database
// and a session resolves the name to a TTinyDatabase that owns the open file and the
// table-storage objects. A cursor naming something unknown gets an implicit database,
// created on its open and freed when the last cursor on it closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/db_error.h"
#include "db/file_io.h"
#include "db/table_io.h"

namespace qv {

class TTinySession;
class TTinyTable;

// The one lock (recursive) under which sessions and databases are made, found, connected
// and disconnected, and cursors are opened and closed, from whichever thread. Reading
// through an open cursor (moving, fields, blob streams) does not take it, so cursors of
// their own on several threads read one database at once.
std::recursive_mutex& RegistryLock();

// Asks the user for the password of a database (the file name is shown). nullopt means
// the user cancelled; the open is then abandoned silently (EAbort).
using TPasswordPrompt = std::function<std::optional<std::string>(const std::string& fileName)>;
// The process-wide prompt; none installed means no password is ever typed.
void SetPasswordPrompt(TPasswordPrompt prompt);

// An encrypted database refused the password it was given ("访问被拒绝"). Its own type,
// so a caller can tell a denied access from a damaged file.
class EAccessDenied : public EDatabaseError {
 public:
  EAccessDenied() : EDatabaseError(msg::kAccessDenied) {}
};

// A periodic timer the user interface provides (a QTimer); the engine itself has no
// event loop. Without a factory, AutoFlush has no effect.
class TEngineTimer {
 public:
  virtual ~TEngineTimer() = default;
  // (Re)starts with the period; tick runs on the user-interface thread.
  virtual void Start(int intervalMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
};
void SetEngineTimerFactory(std::function<std::unique_ptr<TEngineTimer>()> factory);

class TTinyDatabase : public TTinyDBFileIOOwner {
 public:
  using TNotifyEvent = std::function<void(TTinyDatabase& sender)>;
  using TProgressNotify = std::function<void(TTinyDatabase& sender, int percent)>;

  // An explicit database in the default session (or the named one once connected).
  TTinyDatabase();
  ~TTinyDatabase() override;
  TTinyDatabase(const TTinyDatabase&) = delete;
  TTinyDatabase& operator=(const TTinyDatabase&) = delete;

  // Properties. Changing FileName, DatabaseName, MediumType, Exclusive, ReadOnly or
  // SessionName while connected raises "不能执行该操作在一个开启的数据库上".
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& v);
  const std::string& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const std::string& v);  // "重复数据库名称 '%s'" rules
  TTinyDBMediumType MediumType() const { return FMediumType; }
  void SetMediumType(TTinyDBMediumType v);
  bool Exclusive() const { return FExclusive; }
  void SetExclusive(bool v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  bool KeepConnection() const { return FKeepConnection; }
  void SetKeepConnection(bool v);
  const std::string& SessionName() const { return FSessionName; }
  void SetSessionName(const std::string& v);
  bool AutoFlush() const { return FAutoFlush; }
  void SetAutoFlush(bool v);
  int AutoFlushInterval() const { return FAutoFlushInterval; }
  void SetAutoFlushInterval(int ms);

  bool Connected() const { return FFileIO != nullptr; }
  void SetConnected(bool v);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  // Stores the password; when connected, access granted := the password check.
  void SetPassword(const std::string& password);
  bool AccessGranted() const { return FAccessGranted; }
  // Runs at every cursor open; raises "访问被拒绝" or EAbort (prompt cancelled).
  void CheckAccess();

  // "不能执行该操作在一个关闭的数据库上" when not connected.
  bool Compressed() const;
  bool Encrypted() const;
  // The cipher's name and its mode (0 ... 4) in an encrypted database.
  std::string EncryptionName() const;
  uint8_t CipherMode() const;
  bool VerifyWrites() const;
  std::vector<std::string> TableNames() const;
  void Flush();

  // The table-storage object of a table (case-insensitive), or nullptr.
  TTinyTableIO* TableIO(const std::string& tableName);
  TTinyDBFileIO* FileIO() const { return FFileIO.get(); }
  TTinySession* Session() const { return FSession; }
  bool Implicit() const { return FImplicit; }
  int OpenCount() const { return FOpenCount; }
  int32_t StartOffset() const { return FStartOffset; }
  void SetStartOffset(int32_t v) { FStartOffset = v < 0 ? 0 : v; }

  void AttachCursor(TTinyTable* c);
  void DetachCursor(TTinyTable* c);
  const std::vector<TTinyTable*>& Cursors() const { return FCursors; }

  // Runs one auto-flush tick: flushes the file when it was written since the last flush.
  void AutoFlushTick();

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TProgressNotify OnCompressProgress, OnUncompressProgress, OnEncryptProgress, OnDecryptProgress;
  TProgressNotify OnOperationProgress;  // never raised by this engine

  // TTinyDBFileIOOwner
  int LockRetryCount() const override;
  int LockWaitTime() const override;
  void DoCompressProgress(int p) override { Raise(OnCompressProgress, p); }
  void DoUncompressProgress(int p) override { Raise(OnUncompressProgress, p); }
  void DoEncryptProgress(int p) override { Raise(OnEncryptProgress, p); }
  void DoDecryptProgress(int p) override { Raise(OnDecryptProgress, p); }

 private:
  friend class TTinySession;
  void Raise(const TProgressNotify& e, int p) {
    if (e) e(*this, p);
  }
  void DoConnect();
  void DoDisconnect();
  void RequireDisconnected() const;
  void UpdateAutoFlushTimer();

  std::string FFileName, FDatabaseName, FSessionName;
  TTinyDBMediumType FMediumType = mtDisk;
  bool FExclusive = false, FReadOnly = false, FKeepConnection = false;
  bool FAutoFlush = false;
  int FAutoFlushInterval = 60000;
  TTinySession* FSession = nullptr;
  bool FImplicit = false;
  bool FDestroying = false;
  int FOpenCount = 0;
  int32_t FStartOffset = 0;
  bool FAccessGranted = false;
  std::optional<std::string> FPassword;
  std::unique_ptr<TTinyDBFileIO> FFileIO;
  std::vector<std::unique_ptr<TTinyTableIO>> FTables;
  std::vector<TTinyTable*> FCursors;
  std::unique_ptr<TEngineTimer> FTimer;
};

class TTinySession {
 public:
  // A new session in the process-wide list (the first one ever made is "Default").
  TTinySession();
  ~TTinySession();
  TTinySession(const TTinySession&) = delete;
  TTinySession& operator=(const TTinySession&) = delete;

  const std::string& SessionName() const { return FSessionName; }
  // "不能修改 SessionName，如果 AutoSessionName 已启用", "不能执行该操作在一个活动的会话上",
  // "重复会话名称 '%s'".
  void SetSessionName(const std::string& v);
  bool Active() const { return FActive; }
  void SetActive(bool v);
  bool KeepConnections() const { return FKeepConnections; }
  void SetKeepConnections(bool v) { FKeepConnections = v; }
  bool SQLHourGlass() const { return FSQLHourGlass; }
  void SetSQLHourGlass(bool v) { FSQLHourGlass = v; }
  int LockRetryCount() const { return FLockRetryCount; }
  void SetLockRetryCount(int v) { FLockRetryCount = v < 0 ? 0 : v; }
  int LockWaitTime() const { return FLockWaitTime; }
  void SetLockWaitTime(int v) { FLockWaitTime = v < 0 ? 0 : v; }

  // Names the session after ComponentName + "_" + (lowest free number + 1) while on.
  bool AutoSessionName() const { return FAutoSessionName; }
  void SetAutoSessionName(bool v);
  const std::string& ComponentName() const { return FComponentName; }
  void SetComponentName(const std::string& v);

  void AddPassword(const std::string& p) { FPasswords.push_back(p); }
  void RemoveAllPasswords() { FPasswords.clear(); }
  const std::vector<std::string>& Passwords() const { return FPasswords; }

  std::function<void(TTinySession&)> OnStartup;

  TTinyDatabase* FindDatabase(const std::string& name) const;
  // Resolves name for a cursor (creating an implicit database when unknown), connects
  // it and counts the open. Errors pass through; a database made here is freed again.
  TTinyDatabase* OpenDatabase(const std::string& name, TTinyTable* cursor);
  void CloseDatabase(TTinyDatabase* db);
  bool IsDefault() const { return FDefault; }
  const std::vector<TTinyDatabase*>& Databases() const { return FDatabases; }

 private:
  friend class TTinyDatabase;
  void AddDatabase(TTinyDatabase* db);
  void RemoveDatabase(TTinyDatabase* db);
  void FreeImplicit(TTinyDatabase* db);

  std::string FSessionName, FComponentName;
  bool FActive = false, FKeepConnections = false, FSQLHourGlass = true;
  bool FAutoSessionName = false;
  int FAutoNumber = -1;
  int FLockRetryCount = 20, FLockWaitTime = 100;
  bool FDefault = false;
  std::vector<std::string> FPasswords;
  std::vector<TTinyDatabase*> FDatabases;
  std::vector<std::unique_ptr<TTinyDatabase>> FImplicit;
};

class TTinySessionList {
 public:
  // Case-insensitive; "" is the default session. nullptr when none matches.
  TTinySession* FindSession(const std::string& name) const;
  // As FindSession, but raises "无效的会话名称 %s" when none matches.
  TTinySession& SessionByName(const std::string& name) const;
  TTinySession& DefaultSession();
  const std::vector<TTinySession*>& List() const { return FSessions; }

 private:
  friend class TTinySession;
  std::vector<TTinySession*> FSessions;
  std::vector<bool> FNumbersInUse;
  std::unique_ptr<TTinySession> FDefaultSession;
};

// The process-wide session list; created (with the session "Default") on first use.
TTinySessionList& Sessions();

}  // namespace qv
