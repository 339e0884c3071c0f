/*
 * Resolves database names to open files through a process-wide list of named sessions.
 * OpenDatabase activates its session, finds, adopts or creates the database, connects it and
 * counts the open; CloseDatabase lowers the count and, at zero, frees an implicit database or
 * disconnects an explicit one unless it keeps its connection. Connecting looks the session up
 * again by name, opens the file and builds one table object per table, and from then on a non-null
 * FFileIO is what "connected" means. A refused password does not fail the connect; CheckAccess
 * raises it afterwards. Opening, closing and connecting share the recursive RegistryLock.
 */
#include "db/database.h"

#include <algorithm>
#include <mutex>

#include "base/failure_guard.h"
#include "base/text_codec.h"
#include "db/db_error.h"
#include "db/table.h"

namespace qv {

namespace registrytext {
// Texts with %s go through FormatMsg before they are raised; the others are raised as they stand.
constexpr const char* kMissingDatabaseName = "缺少数据库名称";
constexpr const char* kDuplicateDatabaseName = "重复数据库名称 '%s'";
constexpr const char* kMissingSessionName = "缺少对话名称";
constexpr const char* kInvalidSessionName = "无效的会话名称 %s";
constexpr const char* kDuplicateSessionName = "重复会话名称 '%s'";
constexpr const char* kSessionActive = "不能执行该操作在一个活动的会话上";
constexpr const char* kAutoSessionName = "不能修改 SessionName，如果 AutoSessionName 已启用";
}  // namespace registrytext

namespace {
TPasswordPrompt gPrompt;
std::function<std::unique_ptr<TEngineTimer>()> gTimerFactory;
// Tells the TTinySession constructor that DefaultSession is making the object. Both sides hold
// RegistryLock, so a session built on another thread cannot pick the flag up.
bool gMakingDefault = false;
}  // namespace

// Recursive because locked methods call one another on the same thread: OpenDatabase, for example,
// reaches SetActive and SetConnected, which lock again.
std::recursive_mutex& RegistryLock() {
  static std::recursive_mutex lock;
  return lock;
}

void SetPasswordPrompt(TPasswordPrompt prompt) {
  gPrompt = std::move(prompt);
}
void SetEngineTimerFactory(std::function<std::unique_ptr<TEngineTimer>()> factory) {
  gTimerFactory = std::move(factory);
}

// ---- session list -----------------------------------------------------------------------

TTinySessionList& Sessions() {
  // Allocated once and never deleted, so sessions and databases destroyed during program exit can
  // still reach the list.
  static TTinySessionList* list = [] {
    auto* l = new TTinySessionList;
    return l;
  }();
  return *list;
}

// Created on first request rather than with the list, because the session's constructor itself
// calls Sessions() to register.
TTinySession& TTinySessionList::DefaultSession() {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  if (!FDefaultSession) {
    gMakingDefault = true;
    FDefaultSession = std::make_unique<TTinySession>();
    gMakingDefault = false;
  }
  return *FDefaultSession;
}

TTinySession* TTinySessionList::FindSession(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  if (name.empty()) return &const_cast<TTinySessionList*>(this)->DefaultSession();
  // Makes sure the default session exists before the search, so looking up "Default" works even
  // when nothing has used it yet.
  const_cast<TTinySessionList*>(this)->DefaultSession();
  for (TTinySession* s : FSessions)
    if (SameText(s->SessionName(), name)) return s;
  return nullptr;
}

TTinySession& TTinySessionList::SessionByName(const std::string& name) const {
  TTinySession* s = FindSession(name);
  if (!s) throw EDatabaseError(FormatMsg(registrytext::kInvalidSessionName, name));
  return *s;
}

// ---- session ----------------------------------------------------------------------------

TTinySession::TTinySession() {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  auto& list = Sessions();
  FDefault = gMakingDefault;
  if (FDefault) FSessionName = "Default";
  list.FSessions.push_back(this);
}

// Deactivating first frees the implicit databases and closes the explicit ones. SwallowFailures
// keeps an error from a close from leaving the destructor, so the number and the list entry are
// still given back.
TTinySession::~TTinySession() {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  SwallowFailures("~TTinySession", [this] { SetActive(false); });
  SetAutoSessionName(false);
  // Explicit databases still pointing here fall back to no session.
  for (TTinyDatabase* db : FDatabases)
    if (db->FSession == this) db->FSession = nullptr;
  auto& v = Sessions().FSessions;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void TTinySession::SetSessionName(const std::string& v) {
  if (FAutoSessionName) throw EDatabaseError(registrytext::kAutoSessionName);
  if (FActive) throw EDatabaseError(registrytext::kSessionActive);
  Sessions().DefaultSession();  // "Default" is taken even before anything used it
  for (TTinySession* s : Sessions().FSessions)
    if (s != this && SameText(s->FSessionName, v))
      throw EDatabaseError(FormatMsg(registrytext::kDuplicateSessionName, v));
  FSessionName = v;
}

// Activating a named session also activates the default one; deactivating closes this session's
// databases only.
void TTinySession::SetActive(bool v) {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  if (v == FActive) return;
  if (v) {
    // Runs before the name check and while FActive is still false, so the handler can still supply
    // a missing name through SetSessionName.
    if (OnStartup) OnStartup(*this);
    if (FSessionName.empty()) throw EDatabaseError(registrytext::kMissingSessionName);
    FActive = true;
    if (!FDefault) Sessions().DefaultSession().SetActive(true);
  } else {
    // Reverse order of the database list: implicit ones are freed, explicit ones closed.
    std::vector<TTinyDatabase*> dbs(FDatabases.rbegin(), FDatabases.rend());
    // Walks a copy, since freeing an implicit database removes it from FDatabases during the loop.
    for (TTinyDatabase* db : dbs) {
      if (db->Implicit())
        FreeImplicit(db);
      else
        db->SetConnected(false);
    }
    FActive = false;
  }
}

// Takes the lowest free slot and shows it plus one. With slots 0 and 2 in use, n becomes 1 and a
// component "Session" is named "Session_2". Switching off releases the slot but leaves the name as
// it is.
void TTinySession::SetAutoSessionName(bool v) {
  if (v == FAutoSessionName) return;
  auto& used = Sessions().FNumbersInUse;
  if (v) {
    if (FActive) throw EDatabaseError(registrytext::kSessionActive);
    size_t n = 0;
    while (n < used.size() && used[n]) ++n;
    // No gap was found, so the list grows by one slot, which the next line marks as used.
    if (n == used.size()) used.push_back(false);
    used[n] = true;
    FAutoNumber = int(n);
    FAutoSessionName = true;
    FSessionName = FComponentName + "_" + std::to_string(n + 1);
  } else {
    if (FAutoNumber >= 0 && size_t(FAutoNumber) < used.size()) used[size_t(FAutoNumber)] = false;
    FAutoNumber = -1;
    FAutoSessionName = false;
  }
}

void TTinySession::SetComponentName(const std::string& v) {
  FComponentName = v;
  if (FAutoSessionName) FSessionName = FComponentName + "_" + std::to_string(FAutoNumber + 1);
}

TTinyDatabase* TTinySession::FindDatabase(const std::string& name) const {
  for (TTinyDatabase* db : FDatabases)
    if (SameText(db->DatabaseName(), name)) return db;
  return nullptr;
}

void TTinySession::AddDatabase(TTinyDatabase* db) {
  if (std::find(FDatabases.begin(), FDatabases.end(), db) == FDatabases.end())
    FDatabases.push_back(db);
}

void TTinySession::RemoveDatabase(TTinyDatabase* db) {
  FDatabases.erase(std::remove(FDatabases.begin(), FDatabases.end(), db), FDatabases.end());
}

// Does nothing for a database this session does not own. The owner is moved out and its entry
// erased before the destruction, because the destructor closes cursors and calls back into this
// session; a nested call then finds no entry to free twice.
void TTinySession::FreeImplicit(TTinyDatabase* db) {
  auto it = std::find_if(FImplicit.begin(), FImplicit.end(),
                         [&](const auto& p) { return p.get() == db; });
  if (it == FImplicit.end()) return;
  std::unique_ptr<TTinyDatabase> owned = std::move(*it);
  FImplicit.erase(it);
  owned.reset();  // disconnects, removes itself from FDatabases
}

TTinyDatabase* TTinySession::OpenDatabase(const std::string& name, TTinyTable* cursor) {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  if (!FActive) SetActive(true);
  TTinyDatabase* db = FindDatabase(name);
  if (!db && !FDefault) {
    // A database of that name placed in the default session but naming this session.
    TTinyDatabase* other = Sessions().DefaultSession().FindDatabase(name);
    // Adoption moves the database between the two lists and changes its session pointer. Ownership
    // stays with whoever created it.
    if (other && SameText(other->SessionName(), FSessionName)) {
      Sessions().DefaultSession().RemoveDatabase(other);
      other->FSession = this;
      AddDatabase(other);
      db = other;
    }
  }
  bool created = false;
  if (!db) {
    auto fresh = std::make_unique<TTinyDatabase>();
    fresh->FImplicit = true;
    // The constructor registered the new object in the default session. It has to leave that list
    // before SetDatabaseName runs, so that the duplicate check looks in this session instead.
    fresh->FSession->RemoveDatabase(fresh.get());
    fresh->FSession = this;
    // DoConnect resolves the session from this name, so it must match or the database would move
    // to another session.
    fresh->FSessionName = FSessionName;
    fresh->FMediumType = cursor ? cursor->MediumType() : mtDisk;
    fresh->SetDatabaseName(name);
    fresh->FReadOnly = cursor ? cursor->ReadOnly() : false;
    if (cursor && cursor->KestrinStartOffSet() > 0)
      fresh->FStartOffset = cursor->KestrinStartOffSet();
    fresh->FKeepConnection = FKeepConnections;
    AddDatabase(fresh.get());
    db = fresh.get();
    // FImplicit owns the object, while FDatabases holds a plain pointer to it for lookups by name.
    FImplicit.push_back(std::move(fresh));
    created = true;
  }
  try {
    if (!db->Connected()) db->SetConnected(true);
  } catch (...) {
    // Only a database made by this call is freed; one that existed before stays registered, just
    // not connected.
    if (created) FreeImplicit(db);
    throw;
  }
  // Counted only after a successful connect, so a failed open needs no matching CloseDatabase.
  ++db->FOpenCount;
  return db;
}

void TTinySession::CloseDatabase(TTinyDatabase* db) {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  if (!db) return;
  // A disconnect resets the count to zero, so a close arriving after it must not push the count
  // below zero.
  if (db->FOpenCount > 0) --db->FOpenCount;
  if (db->FOpenCount == 0 && !db->KeepConnection()) {
    if (db->Implicit()) {
      // While the destructor runs, a cursor closing on this database can end up here; the flag
      // stops a second free.
      if (!db->FDestroying) FreeImplicit(db);
    } else {
      db->SetConnected(false);
    }
  }
}

// ---- database ---------------------------------------------------------------------------

TTinyDatabase::TTinyDatabase() {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  FSession = &Sessions().DefaultSession();
  FSessionName = FSession->SessionName();
  FSession->AddDatabase(this);
}

TTinyDatabase::~TTinyDatabase() {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  FDestroying = true;
  SwallowFailures("~TTinyDatabase", [this] { SetConnected(false); });
  // Cursors still attached lose their database.
  for (TTinyTable* c : std::vector<TTinyTable*>(FCursors)) c->DatabaseGone(this);
  if (FSession) FSession->RemoveDatabase(this);
}

void TTinyDatabase::RequireDisconnected() const {
  if (Connected()) throw EDatabaseError(msg::kDatabaseOpen);
}

void TTinyDatabase::SetFileName(const std::string& v) {
  RequireDisconnected();
  FFileName = v;
}

// Within the session a name belongs to one database, ignoring case. An implicit database with no
// opens gives way and is freed; an explicit one, or one in use, raises the duplicate error. An
// empty name skips the check.
void TTinyDatabase::SetDatabaseName(const std::string& v) {
  RequireDisconnected();
  if (FSession && !v.empty()) {
    TTinyDatabase* other = FSession->FindDatabase(v);
    if (other && other != this) {
      if (!other->Implicit() || other->OpenCount() > 0)
        throw EDatabaseError(FormatMsg(registrytext::kDuplicateDatabaseName, v));
      FSession->FreeImplicit(other);
    }
  }
  FDatabaseName = v;
}

void TTinyDatabase::SetMediumType(TTinyDBMediumType v) {
  RequireDisconnected();
  FMediumType = v;
  // Cursors keep their own copy of the medium type, so those already attached are updated too.
  for (TTinyTable* c : FCursors) c->FMediumType = v;
}

void TTinyDatabase::SetExclusive(bool v) {
  RequireDisconnected();
  FExclusive = v;
}

void TTinyDatabase::SetReadOnly(bool v) {
  RequireDisconnected();
  FReadOnly = v;
}

// Switching it off closes a connection that was held open with no cursor counted on it.
void TTinyDatabase::SetKeepConnection(bool v) {
  FKeepConnection = v;
  if (!v && FOpenCount == 0 && Connected()) SetConnected(false);
}

// Only stores the name; the move to that session happens in DoConnect.
void TTinyDatabase::SetSessionName(const std::string& v) {
  RequireDisconnected();
  FSessionName = v;
}

void TTinyDatabase::SetAutoFlush(bool v) {
  FAutoFlush = v;
  UpdateAutoFlushTimer();
}

void TTinyDatabase::SetAutoFlushInterval(int ms) {
  FAutoFlushInterval = ms;
  UpdateAutoFlushTimer();
}

// The timer is made on first need and then reused. Without a factory FTimer stays null and nothing
// is started.
void TTinyDatabase::UpdateAutoFlushTimer() {
  if (!FAutoFlush) {
    if (FTimer) FTimer->Stop();
    return;
  }
  if (!FTimer && gTimerFactory) FTimer = gTimerFactory();
  if (FTimer) FTimer->Start(FAutoFlushInterval, [this] { AutoFlushTick(); });
}

void TTinyDatabase::AutoFlushTick() {
  if (FFileIO && FFileIO->IsOpen() && !FFileIO->IsFlushed()) FFileIO->Flush();
}

// Falls back to the session's own defaults, 20 retries and 100 for the wait, when the session has
// been destroyed.
int TTinyDatabase::LockRetryCount() const {
  return FSession ? FSession->LockRetryCount() : 20;
}
int TTinyDatabase::LockWaitTime() const {
  return FSession ? FSession->LockWaitTime() : 100;
}

void TTinyDatabase::SetConnected(bool v) {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  if (v == Connected()) return;
  if (v)
    DoConnect();
  else
    DoDisconnect();
}

void TTinyDatabase::DoConnect() {
  // Called before any property is read and while still disconnected, so the handler can change the
  // file name or session.
  if (BeforeConnect) BeforeConnect(*this);
  if (!FImplicit && FDatabaseName.empty()) throw EDatabaseError(registrytext::kMissingDatabaseName);
  TTinySession& s = Sessions().SessionByName(FSessionName);
  if (&s != FSession) {
    if (FSession) FSession->RemoveDatabase(this);
    FSession = &s;
    s.AddDatabase(this);
  }
  s.SetActive(true);
  auto io = std::make_unique<TTinyDBFileIO>(this);
  io->Open(FFileName.empty() ? FDatabaseName : FFileName, FMediumType, FStartOffset, FReadOnly,
           FExclusive);
  // Stored only after Open succeeds; a failed open leaves Connected() false.
  FFileIO = std::move(io);
  try {
    FAccessGranted = !FFileIO->Encrypted();
    if (!FAccessGranted && FPassword) FAccessGranted = FFileIO->CheckPassword(*FPassword);
    // Every name is read once here; opening a table is then a lookup in FTables.
    std::vector<std::string> names = FFileIO->TableNames();
    for (size_t i = 0; i < names.size(); ++i)
      FTables.push_back(std::make_unique<TTinyTableIO>(*FFileIO, names[i], int(i)));
  } catch (...) {
    // Table objects were built on *FFileIO, so they go before it. Clearing FFileIO makes the
    // database count as disconnected again before the error passes on.
    FTables.clear();
    FFileIO.reset();
    FAccessGranted = false;
    throw;
  }
  UpdateAutoFlushTimer();
  if (AfterConnect) AfterConnect(*this);
}

void TTinyDatabase::DoDisconnect() {
  if (BeforeDisconnect) BeforeDisconnect(*this);
  for (auto it = FCursors.rbegin(); it != FCursors.rend();) {
    TTinyTable* c = *it;
    ++it;
    c->Close();
  }
  if (FFileIO) FFileIO->Close();
  FTables.clear();
  FFileIO.reset();
  FOpenCount = 0;
  FAccessGranted = false;
  // The password is forgotten with the connection, so a reconnect needs it supplied again.
  FPassword.reset();
  if (FTimer) FTimer->Stop();
  if (AfterDisconnect) AfterDisconnect(*this);
}

void TTinyDatabase::SetPassword(const std::string& password) {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  FPassword = password;
  if (Connected()) FAccessGranted = FFileIO->CheckPassword(password);
}

// A granted access holds until the disconnect or the next SetPassword, so later cursor opens
// return at once.
void TTinyDatabase::CheckAccess() {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  if (FAccessGranted) return;
  if (FSession) {
    for (const std::string& p : FSession->Passwords()) {
      SetPassword(p);
      if (FAccessGranted) return;
    }
  }
  if (FPassword) {
    FAccessGranted = FFileIO && FFileIO->CheckPassword(*FPassword);
  } else {
    std::optional<std::string> typed;
    if (gPrompt) {
      typed = gPrompt(FFileName.empty() ? FDatabaseName : FFileName);
      if (!typed) throw EAbort();
    }
    if (typed) SetPassword(*typed);
  }
  // Also reached when no prompt is installed and no password was accepted.
  if (!FAccessGranted) throw EAccessDenied();
}

// FFileIO is null while closed, so this and the following getters test Connected() before using
// it.
bool TTinyDatabase::Compressed() const {
  if (!Connected()) throw EDatabaseError(msg::kDatabaseClosed);
  return FFileIO->Compressed();
}

bool TTinyDatabase::Encrypted() const {
  if (!Connected()) throw EDatabaseError(msg::kDatabaseClosed);
  return FFileIO->Encrypted();
}

std::string TTinyDatabase::EncryptionName() const {
  if (!Connected()) throw EDatabaseError(msg::kDatabaseClosed);
  return FFileIO->EncryptionName();
}

uint8_t TTinyDatabase::CipherMode() const {
  if (!Connected()) throw EDatabaseError(msg::kDatabaseClosed);
  return FFileIO->CipherMode();
}

bool TTinyDatabase::VerifyWrites() const {
  if (!Connected()) throw EDatabaseError(msg::kDatabaseClosed);
  return FFileIO->VerifyWrites();
}

std::vector<std::string> TTinyDatabase::TableNames() const {
  if (!Connected()) throw EDatabaseError(msg::kDatabaseClosed);
  std::vector<std::string> names;
  for (const auto& t : FTables) names.push_back(t->TableName());
  return names;
}

void TTinyDatabase::Flush() {
  if (FFileIO) FFileIO->Flush();
}

// The pointer is valid only until the disconnect, which destroys the table objects.
TTinyTableIO* TTinyDatabase::TableIO(const std::string& tableName) {
  for (const auto& t : FTables)
    if (SameText(t->TableName(), tableName)) return t.get();
  return nullptr;
}

void TTinyDatabase::AttachCursor(TTinyTable* c) {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  // Attaching twice keeps a single entry, and detaching an unknown cursor changes nothing.
  if (std::find(FCursors.begin(), FCursors.end(), c) == FCursors.end()) FCursors.push_back(c);
}

void TTinyDatabase::DetachCursor(TTinyTable* c) {
  std::lock_guard<std::recursive_mutex> g(RegistryLock());
  FCursors.erase(std::remove(FCursors.begin(), FCursors.end(), c), FCursors.end());
}

}  // namespace qv
