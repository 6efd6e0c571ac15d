// Sessions, their aliases and databases.
#include "platform/dbengine/engine_internal.h"

#include "platform/rtl/fileutils.h"
#include "platform/classes/inifiles.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace velmora {

namespace {

// Keeps one process-wide list of sessions; a session holds its databases, and a database holds one
// engine handle and the datasets open on it. Sessions() builds the list and the Default session on
// first call, while teardown code reads SessionListPtr() directly so that it does not build them
// again. TSession::OpenDatabase finds or makes a TDatabase, whose DoConnect merges alias settings
// with its own parameters and opens the handle. Aliases live in an ini file that the sessions
// share. Lists are copied before loops whose body may remove entries from them.
TPasswordPrompt& PasswordPrompt() {
    static TPasswordPrompt p;
    return p;
}
TLoginPrompt& LoginPrompt() {
    static TLoginPrompt p;
    return p;
}

// Null until Sessions() fills it, and null again once ResetSessions() has run. Code that may run
// during teardown must test this pointer instead of calling Sessions(), which would start a new
// list.
std::unique_ptr<TSessionList>& SessionListPtr() {
    static std::unique_ptr<TSessionList> list;
    return list;
}

// Case does not count, so 'Default' and 'DEFAULT' name the same session.
Boolean SameName(const String& A, const String& B) { return CompareText(A, B) == 0; }

// A file mask ("*.db", "cust?") as a test on names, without regard to case.
Boolean MatchesMask(const String& Name, const String& Mask) {
    if (Mask.empty() || Mask == u"*") return true;
    String n = LowerCase(Name), m = LowerCase(Mask);
    // star is the place of the last '*' met in the mask, mark the name position from which the
    // text behind it is being tried. On a mismatch the '*' takes in one more character and
    // matching restarts: '*.db' on 'a.db.db' matches the first '.db', runs out of mask at position
    // 4, backs up and ends on the second.
    size_t ni = 0, mi = 0, star = String::npos, mark = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == u'?' || m[mi] == n[ni])) {
            ++ni;
            ++mi;
        } else if (mi < m.size() && m[mi] == u'*') {
            star = mi++;
            mark = ni;
        } else if (star != String::npos) {
            mi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == u'*') ++mi;
    // Mask left over means no match: 'cust?' needs a fifth character, so it rejects 'cust'.
    return mi == m.size();
}

} // namespace

void SetPasswordPrompt(TPasswordPrompt Prompt) { PasswordPrompt() = std::move(Prompt); }
// With no prompt installed, a database that asks for a login and has no OnLogin handler fails to
// connect.
void SetLoginPrompt(TLoginPrompt Prompt) { LoginPrompt() = std::move(Prompt); }

// ---------------------------------------------------------------- session list

TSessionList::TSessionList() {}

// The swap empties FSessions before the first delete, so a session's destructor cannot shift
// entries under this loop. Sessions go in the reverse of the order in which they were registered.
TSessionList::~TSessionList() {
    std::vector<TSession*> sessions;
    sessions.swap(FSessions);
    while (!sessions.empty()) {
        TSession* s = sessions.back();
        sessions.pop_back();
        delete s;
    }
}

// An empty name stands for 'Default', which is how a database with no session name ends up there.
// Returns null when nothing matches.
TSession* TSessionList::FindSession(const String& SessionName) const {
    String name = SessionName.empty() ? String(u"Default") : SessionName;
    for (TSession* s : FSessions)
        if (SameName(s->GetSessionName(), name)) return s;
    return nullptr;
}

TSession* TSessionList::OpenSession(const String& SessionName) {
    TSession* s = FindSession(SessionName);
    if (!s) {
        // The constructor adds the session to the list. Naming comes second because SetSessionName
        // checks the new name against that list.
        s = new TSession(nullptr);
        s->SetSessionName(SessionName);
    }
    s->Open();
    return s;
}

// Falls back to the Default session while no current one is set; ~TSession clears FCurrent when
// that session goes.
TSession* TSessionList::GetCurrentSession() const { return FCurrent ? FCurrent : Session(); }

void TSessionList::GetSessionNames(TStrings* List) const {
    List->Clear();
    for (TSession* s : FSessions) List->Add(s->GetSessionName());
}

TSessionList* Sessions() {
    auto& p = SessionListPtr();
    if (!p) {
        // The list must be in place before the session is made, since TSession's constructor
        // registers itself through SessionListPtr().
        p = std::make_unique<TSessionList>();
        auto* def = new TSession(nullptr);
        def->SetSessionName(u"Default");
    }
    return p.get();
}

TSession* Session() {
    TSessionList* list = Sessions();
    return list->FindSession(u"Default");
}

// Looks without creating: before the first Sessions() call, or after a reset, the answer is null.
TSession* dbi::FindExistingSession(const String& SessionName) {
    TSessionList* list = SessionListPtr().get();
    return list ? list->FindSession(SessionName) : nullptr;
}

void ResetSessions() {
    auto& p = SessionListPtr();
    if (!p) return;
    // Moving the list out makes SessionListPtr() null while the sessions die, so their
    // destructors, and those of their databases, skip the steps that take them off the list.
    std::unique_ptr<TSessionList> dying = std::move(p);
    dying.reset();
    UnregisterAllStoredProcs();
    SetPasswordPrompt(nullptr);
    SetLoginPrompt(nullptr);
}

// ---------------------------------------------------------------- session

TSession::TSession(TComponent* AOwner) : TComponent(AOwner) {
    // A session made while no list exists is not registered, and FindSession will not find it
    // later.
    auto& list = SessionListPtr();
    if (list) list->FSessions.push_back(this);
}

TSession::~TSession() {
    // Marks the session as going, so that CloseDatabase() returns at once if it is called from
    // here on.
    Destroying();
    Close();
    // A database leaves the vector before it is deleted, because ~TDatabase removes itself from
    // the listed sessions and must not disturb this loop.
    while (!FDatabases.empty()) {
        TDatabase* d = FDatabases.back();
        FDatabases.pop_back();
        // A database without an owner component belongs to the session and is deleted here,
        // temporary or not. One that has an owner and is not temporary is just closed.
        if (d->GetTemporary() || !d->GetOwner()) {
            delete d;
        } else {
            try {
                d->Close();
            } catch (...) {
            }
            // Cleared so that a later DoConnect registers the database with whichever session then
            // carries its session name.
            d->FSessionRegistered = false;
        }
    }
    auto& list = SessionListPtr();
    if (list) {
        auto& v = list->FSessions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        if (list->FCurrent == this) list->FCurrent = nullptr;
    }
}

// Refuses a name another session has, compared without case; the session itself is exempt, so
// 'main' may become 'MAIN'. The name is fixed while the session is active.
void TSession::SetSessionName(const String& Value) {
    if (Value == FSessionName) return;
    if (FActive) DatabaseError(u"Cannot rename an active session");
    TSessionList* list = SessionListPtr().get();
    if (list && !Value.empty()) {
        TSession* other = list->FindSession(Value);
        if (other && other != this) DatabaseErrorFmt(u"Duplicate session name '%s'", {Value});
    }
    FSessionName = Value;
}

void TSession::SetActive(Boolean Value) { FActive = Value; }

void TSession::Close() {
    // Works on a copy because closing a database may change FDatabases.
    for (TDatabase* d : std::vector<TDatabase*>(FDatabases)) d->Close();
    FActive = false;
}

String TSession::GetPrivateDir() const { return FPrivateDir.empty() ? GetTempDirectory() : FPrivateDir; }

void TSession::SetPrivateDir(const String& Value) {
    // An empty value skips the check and brings back the temporary folder.
    if (!Value.empty() && !DirectoryExists(Value))
        dbi::RaiseEngine(DBIERR_CANTOPEN, u"Directory not found: " + Value);
    FPrivateDir = Value;
}

// The path does not depend on the session, so an alias added through one session is seen by the
// others.
String TSession::GetConfigFile() const { return UserConfigFolder() + u"dbengine.ini"; }

// An alias is one section of the ini file, matched without regard to case. The file is read afresh
// on each call, so changes show at once, and a missing file counts as no aliases. Pass a null List
// to test for the name alone, as IsAlias does.
Boolean TSession::ReadAlias(const String& Name, TStrings* List) const {
    if (!FileExists(GetConfigFile())) return false;
    TMemIniFile ini(GetConfigFile());
    TStringList sections;
    ini.ReadSections(&sections);
    for (Integer i = 0; i < sections.GetCount(); ++i) {
        if (SameName(sections.GetStrings(i), Name)) {
            if (List) ini.ReadSectionValues(sections.GetStrings(i), List);
            return true;
        }
    }
    return false;
}

Boolean TSession::IsAlias(const String& Name) const { return !Name.empty() && ReadAlias(Name, nullptr); }

void TSession::AddAlias(const String& Name, const String& Driver, TStrings* List) {
    // Brackets would break the '[name]' header of the alias's section. Pos gives 0 for not found.
    if (Name.empty() || Pos(u"[", Name) || Pos(u"]", Name) || Pos(u"=", Name))
        dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"Invalid alias name: " + Name);
    if (IsAlias(Name)) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"Alias already exists: " + Name);
    // The folder may not exist before the first alias is written.
    ForceDirectories(UserConfigFolder());
    TMemIniFile ini(GetConfigFile());
    ini.WriteString(Name, u"DRIVER", Driver.empty() ? String(u"SQLITE") : Driver);
    if (List)
        for (Integer i = 0; i < List->GetCount(); ++i) {
            String n = List->GetNames(i);
            // Lines without a 'name=' part are skipped. Names are stored in upper case, the
            // spelling the lookups of PATH, READONLY and the rest use.
            if (n.empty()) continue;
            ini.WriteString(Name, UpperCase(n), List->GetValueFromIndex(i));
        }
    // TMemIniFile holds the changes in memory until this call, so an exception before it leaves
    // the file as it was.
    ini.UpdateFile();
}

// AddStandardAlias('Demo', '/data', '') gives a section Demo with DRIVER=STANDARD and PATH=/data.
void TSession::AddStandardAlias(const String& Name, const String& Path, const String& DefaultDriver) {
    TStringList params;
    params.Add(u"PATH=" + Path);
    if (!DefaultDriver.empty()) params.Add(u"DEFAULT DRIVER=" + DefaultDriver);
    AddAlias(Name, u"STANDARD", &params);
}

// Changes the settings named in List and leaves the others; a DRIVER line changes the driver too.
void TSession::ModifyAlias(const String& Name, TStrings* List) {
    if (!IsAlias(Name)) dbi::RaiseEngine(DBIERR_UNKNOWNALIAS, Name);
    TMemIniFile ini(GetConfigFile());
    for (Integer i = 0; i < List->GetCount(); ++i) {
        String n = List->GetNames(i);
        if (!n.empty()) ini.WriteString(Name, UpperCase(n), List->GetValueFromIndex(i));
    }
    ini.UpdateFile();
}

void TSession::DeleteAlias(const String& Name) {
    if (!IsAlias(Name)) dbi::RaiseEngine(DBIERR_UNKNOWNALIAS, Name);
    TMemIniFile ini(GetConfigFile());
    TStringList sections;
    ini.ReadSections(&sections);
    // Erases by the spelling found in the file, which may differ from Name in case.
    for (Integer i = 0; i < sections.GetCount(); ++i)
        if (SameName(sections.GetStrings(i), Name)) ini.EraseSection(sections.GetStrings(i));
    ini.UpdateFile();
}

void TSession::GetAliasNames(TStrings* List) const {
    List->Clear();
    if (!FileExists(GetConfigFile())) return;
    TMemIniFile ini(GetConfigFile());
    ini.ReadSections(List);
}

void TSession::GetAliasParams(const String& AliasName, TStrings* List) const {
    List->Clear();
    TStringList all;
    if (!ReadAlias(AliasName, &all)) dbi::RaiseEngine(DBIERR_UNKNOWNALIAS, AliasName);
    // DRIVER is held back because it is read through GetAliasDriverName and does not count as a
    // parameter.
    for (Integer i = 0; i < all.GetCount(); ++i)
        if (!SameName(all.GetNames(i), u"DRIVER")) List->Add(all.GetStrings(i));
}

String TSession::GetAliasDriverName(const String& AliasName) const {
    TStringList all;
    if (!ReadAlias(AliasName, &all)) dbi::RaiseEngine(DBIERR_UNKNOWNALIAS, AliasName);
    return all.GetValues(u"DRIVER");
}

// A fixed list; AddAlias does not check its driver against it.
void TSession::GetDriverNames(TStrings* List) const {
    List->Clear();
    List->Add(u"STANDARD");
    List->Add(u"SQLITE");
}

void TSession::GetDatabaseNames(TStrings* List) const {
    TStringList names;
    GetAliasNames(&names);
    // Temporary databases are left out, since OpenDatabase makes them on demand from a path or an
    // alias. A database named like an alias appears once.
    for (TDatabase* d : FDatabases)
        if (!d->GetDatabaseName().empty() && names.IndexOf(d->GetDatabaseName()) < 0 && !d->GetTemporary())
            names.Add(d->GetDatabaseName());
    names.Sort();
    List->Assign(&names);
}

void TSession::GetTableNames(const String& DatabaseName, const String& Pattern, Boolean Extensions,
                             Boolean SystemTables, TStrings* List) {
    // In a folder database a table is a '.db' file; otherwise tables and views come from
    // sqlite_master. Extensions matters to the folder branch alone, SystemTables to the other.
    List->Clear();
    TDatabase* db = OpenDatabase(DatabaseName);
    hDBIDb h = db->GetHandle();
    TStringList names;
    if (h->Folder) {
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(StringToUtf8(h->FileName)))) {
            if (!e.is_regular_file()) continue;
            String file = S(e.path().filename().string());
            if (LowerCase(S(e.path().extension().string())) != u".db") continue;
            // The mask is tested against the name as returned: 'cust?' accepts cust1.db as
            // 'cust1', but with Extensions set it sees 'cust1.db' and rejects it.
            String name = Extensions ? file : S(e.path().stem().string());
            if (MatchesMask(name, Pattern)) names.Add(name);
        }
    } else {
        // '_' is a wildcard in LIKE, so it is escaped to hide names that begin with 'sqlite_' but
        // not, say, 'sqlitelog'.
        dbi::TStmt s(h, std::string("SELECT name FROM sqlite_master WHERE type IN ('table','view')") +
                            (SystemTables ? "" : " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'") + " ORDER BY name");
        while (s.Step()) {
            String name = s.ColumnText(0);
            if (MatchesMask(name, Pattern)) names.Add(name);
        }
    }
    names.Sort();
    List->Assign(&names);
    // A temporary database is dropped again unless a dataset uses it or connections are kept. The
    // statement above is out of scope by now and no longer holds the handle.
    if (db->GetTemporary() && db->GetDataSetCount() == 0 && !FKeepConnections) delete db;
}

TDatabase* TSession::FindDatabase(const String& DatabaseName) const {
    for (TDatabase* d : FDatabases)
        if (SameName(d->GetDatabaseName(), DatabaseName)) return d;
    return nullptr;
}

// Finds the database by name or makes a temporary one. If the name is an alias, its settings
// apply; otherwise TDatabase::GetDirectory takes the name itself as the path. The session becomes
// active on success.
TDatabase* TSession::OpenDatabase(const String& DatabaseName) {
    TDatabase* db = FindDatabase(DatabaseName);
    if (!db) {
        if (DatabaseName.empty()) dbi::RaiseEngine(DBIERR_UNKNOWNDB, u"No database name given.");
        db = new TDatabase(nullptr);
        db->SetTemporary(true);
        // The constructor has put the database in the Default session, and this moves it here. It
        // comes before SetDatabaseName so that the check for duplicate names looks in this
        // session.
        db->SetSessionName(GetSessionName());
        try {
            db->SetDatabaseName(DatabaseName);
            if (IsAlias(DatabaseName)) db->SetAliasName(DatabaseName);
        } catch (...) {
            delete db;
            throw;
        }
    }
    try {
        db->Open();
    } catch (...) {
        if (db->GetTemporary()) delete db;
        throw;
    }
    FActive = true;
    return db;
}

// Gives up one use. The connection ends when no uses and no datasets remain, unless it is to be
// kept: FKeepConnections decides for a temporary database, KeepConnection for another. A temporary
// one is deleted, so the caller must not touch the pointer afterwards.
void TSession::CloseDatabase(TDatabase* Database) {
    if (!Database || Database->GetComponentState().Contains(csDestroying) ||
        GetComponentState().Contains(csDestroying))
        return;
    if (Database->FRefCount > 0) --Database->FRefCount;
    if (Database->FRefCount == 0 && Database->GetDataSetCount() == 0) {
        Boolean keep = Database->GetTemporary() ? FKeepConnections : Database->GetKeepConnection();
        if (!keep) {
            if (Database->GetTemporary())
                delete Database;
            else
                Database->Close();
        }
    }
}

void TSession::DropConnections() {
    // Copied because a delete takes the database out of FDatabases.
    for (TDatabase* d : std::vector<TDatabase*>(FDatabases))
        if (d->GetTemporary() && d->GetDataSetCount() == 0) delete d;
}

void TSession::AddDatabase(TDatabase* Database) {
    if (std::find(FDatabases.begin(), FDatabases.end(), Database) == FDatabases.end())
        FDatabases.push_back(Database);
}

void TSession::RemoveDatabase(TDatabase* Database) {
    FDatabases.erase(std::remove(FDatabases.begin(), FDatabases.end(), Database), FDatabases.end());
}

void TSession::AddPassword(const String& Password) {
    if (std::find(FPasswords.begin(), FPasswords.end(), Password) == FPasswords.end()) FPasswords.push_back(Password);
}

void TSession::RemovePassword(const String& Password) {
    FPasswords.erase(std::remove(FPasswords.begin(), FPasswords.end(), Password), FPasswords.end());
}

void TSession::RemoveAllPasswords() { FPasswords.clear(); }

// An OnPassword handler replaces the prompt, and its answer is returned as it stands; a password
// it obtains has to be stored with AddPassword. Without a handler, false means that no prompt is
// installed or that it was declined.
Boolean TSession::GetPassword() {
    if (OnPassword) {
        Boolean cont = false;
        OnPassword(this, cont);
        return cont;
    }
    String password;
    if (!PasswordPrompt() || !PasswordPrompt()(u"Enter password", password)) return false;
    AddPassword(password);
    return true;
}

// ---------------------------------------------------------------- database

TDatabase::TDatabase(TComponent* AOwner) : TComponent(AOwner), FParams(std::make_unique<TStringList>()) {
    // FSessionName is still empty, which FindSession reads as 'Default', so the database begins
    // there.
    Session()->AddDatabase(this);
    FSessionRegistered = true;
}

TDatabase::~TDatabase() {
    Destroying();
    try {
        Close();
    } catch (...) {
    }
    // Uses the bare pointer, since Sessions() would build a new list in the middle of teardown.
    if (TSessionList* list = SessionListPtr().get())
        for (TSession* s : std::vector<TSession*>(list->FSessions)) s->RemoveDatabase(this);
}

TSession* TDatabase::GetSession() const {
    TSession* s = Sessions()->FindSession(FSessionName);
    if (!s) dbi::RaiseEngine(DBIERR_UNKNOWNDB, u"Session not found: " + FSessionName);
    return s;
}

// Names must be unique within a session, without regard to case. If the session is not there yet,
// the name passes unchecked.
void TDatabase::ValidateName(const String& Name) {
    if (Name.empty()) return;
    TSession* s = Sessions()->FindSession(FSessionName);
    if (!s) return;
    TDatabase* other = s->FindDatabase(Name);
    if (other && other != this) DatabaseErrorFmt(u"Duplicate database name '%s'", {Name});
}

void TDatabase::SetDatabaseName(const String& Value) {
    if (Value == FDatabaseName) return;
    if (GetConnected()) DatabaseError(u"Cannot perform this operation on an open database");
    ValidateName(Value);
    FDatabaseName = Value;
}

void TDatabase::SetAliasName(const String& Value) {
    if (GetConnected()) DatabaseError(u"Cannot perform this operation on an open database");
    FAliasName = Value;
    // Alias and driver name exclude each other: a non-empty value for one clears the other.
    if (!Value.empty()) FDriverName.clear();
}

void TDatabase::SetDriverName(const String& Value) {
    if (GetConnected()) DatabaseError(u"Cannot perform this operation on an open database");
    FDriverName = Value;
    if (!Value.empty()) FAliasName.clear();
}

void TDatabase::SetSessionName(const String& Value) {
    if (GetConnected()) DatabaseError(u"Cannot perform this operation on an open database");
    // The database leaves the listed sessions before it joins the one named. If no such session
    // exists, it is in no session's list.
    for (TSession* s : Sessions()->FSessions) s->RemoveDatabase(this);
    FSessionName = Value;
    TSession* s = Sessions()->FindSession(Value);
    if (s) s->AddDatabase(this);
}

void TDatabase::SetReadOnly(Boolean Value) {
    if (GetConnected()) DatabaseError(u"Cannot perform this operation on an open database");
    FReadOnly = Value;
}

void TDatabase::SetExclusive(Boolean Value) {
    if (GetConnected()) DatabaseError(u"Cannot perform this operation on an open database");
    FExclusive = Value;
}

// Puts in the alias's settings first, then the database's own, which win. With READONLY=TRUE in
// the alias and ReadOnly=FALSE in FParams, the name is raised to READONLY and the result is FALSE.
void TDatabase::EffectiveParams(TStringList& List) const {
    List.Clear();
    if (!FAliasName.empty()) {
        TSession* s = GetSession();
        if (!s->ReadAlias(FAliasName, &List)) dbi::RaiseEngine(DBIERR_UNKNOWNALIAS, FAliasName);
    }
    for (Integer i = 0; i < FParams->GetCount(); ++i) {
        String n = FParams->GetNames(i);
        if (!n.empty()) List.SetValues(UpperCase(n), FParams->GetValueFromIndex(i));
    }
}

// Answers false instead of raising when the parameters cannot be resolved, for instance with an
// unknown alias.
Boolean TDatabase::GetIsSQLBased() const {
    TStringList p;
    try {
        EffectiveParams(p);
    } catch (const EDatabaseError&) {
        return false;
    }
    return SameName(p.GetValues(u"SQLBASED"), u"TRUE");
}

String TDatabase::GetDirectory() const {
    TStringList p;
    EffectiveParams(p);
    String path = p.GetValues(u"PATH");
    if (path.empty()) path = p.GetValues(u"DATABASE NAME");
    // The database name serves as the path only without an alias. An alias that lacks both entries
    // yields an empty path, which DoConnect refuses.
    if (path.empty() && FAliasName.empty()) path = FDatabaseName;
    return path;
}

Integer TDatabase::GetBusyTimeout() const {
    TStringList p;
    EffectiveParams(p);
    String t = p.GetValues(u"BUSY TIMEOUT");
    if (t.empty()) return 5000;
    // Text that is not a number also gives 5000.
    return StrToIntDef(t, 5000);
}

TLocale TDatabase::GetLocale() const {
    // Static, so the returned pointer stays valid after the call.
    static const String utf8 = u"UTF-8";
    return GetConnected() ? &utf8 : nullptr;
}

void TDatabase::SetConnected(Boolean Value) {
    if (Value == GetConnected()) return;
    if (Value)
        DoConnect();
    else
        DoDisconnect();
}

// Settles the parameters, asks for a login, opens the handle, sets the lock mode and registers
// with the session, in that order. An exception before dbi::OpenDatabase leaves the database
// closed.
void TDatabase::DoConnect() {
    if (BeforeConnect) BeforeConnect(this);
    TStringList p;
    EffectiveParams(p);
    String path = GetDirectory();
    if (path.empty()) dbi::RaiseEngine(DBIERR_UNKNOWNDB, u"No file or folder for database " + FDatabaseName);
    if (SameName(p.GetValues(u"PASSWORD REQUIRED"), u"TRUE") && FLoginPrompt) {
        String user = p.GetValues(u"USER NAME"), password;
        if (OnLogin) {
            TStringList login;
            login.SetValues(u"USER NAME", user);
            login.SetValues(u"PASSWORD", String());
            OnLogin(this, &login);
            password = login.GetValues(u"PASSWORD");
        } else if (!LoginPrompt() || !LoginPrompt()(FDatabaseName, user, password)) {
            dbi::RaiseEngine(DBIERR_INVALIDPASSWORD, u"Login cancelled for database " + FDatabaseName);
        }
        // Kept in the database's own parameters, where EffectiveParams finds them on the next
        // connect.
        FParams->SetValues(u"USER NAME", user);
        FParams->SetValues(u"PASSWORD", password);
    }
    // An existing folder is opened as a folder database, whose tables are files.
    Boolean folder = DirectoryExists(path);
    Boolean ro = FReadOnly || SameName(p.GetValues(u"READONLY"), u"TRUE") ||
                 SameName(p.GetValues(u"OPEN MODE"), u"READ ONLY");
    Integer timeout = GetBusyTimeout();
    FHandle = dbi::OpenDatabase(path, folder, ro, timeout);
    if (FExclusive) {
        try {
            dbi::Exec(FHandle, "PRAGMA locking_mode=EXCLUSIVE");
        } catch (...) {
            // A failed connect must leave no handle open behind it.
            dbi::CloseDatabase(FHandle);
            FHandle = nullptr;
            throw;
        }
    }
    // A database that outlived its first session joins the one that now has its session name.
    if (!FSessionRegistered) {
        GetSession()->AddDatabase(this);
        FSessionRegistered = true;
    }
    if (AfterConnect) AfterConnect(this);
}

void TDatabase::DoDisconnect() {
    if (BeforeDisconnect && !GetComponentState().Contains(csDestroying)) BeforeDisconnect(this);
    // Datasets go first, as their cursors use the handle. A transaction still open is then rolled
    // back, not committed, and a failing rollback does not stop the close.
    CloseDataSets();
    if (FHandle && dbi::InTransaction(FHandle)) {
        try {
            dbi::Exec(FHandle, "ROLLBACK");
        } catch (...) {
        }
    }
    dbi::CloseDatabase(FHandle);
    FHandle = nullptr;
    if (AfterDisconnect && !GetComponentState().Contains(csDestroying)) AfterDisconnect(this);
}

void TDatabase::CloseDataSets() {
    for (TDBDataSet* d : std::vector<TDBDataSet*>(FDataSets)) d->Close();
}

void TDatabase::StartTransaction() {
    if (!GetConnected()) dbi::RaiseEngine(DBIERR_UNKNOWNDB, u"Database " + FDatabaseName + u" is not open.");
    // SQLite transactions do not nest, so a second start is an error.
    if (dbi::InTransaction(FHandle)) dbi::RaiseEngine(DBIERR_ACTIVETRAN, String());
    // Dirty reads ask for uncommitted reads of a shared cache; every other
    // level is SQLite's serialised transaction.
    dbi::Exec(FHandle, FTransIsolation == tiDirtyRead ? "PRAGMA read_uncommitted=1" : "PRAGMA read_uncommitted=0");
    dbi::ReleaseReads(FHandle);
    // DEFERRED takes no lock until the first read or write.
    dbi::Exec(FHandle, "BEGIN DEFERRED");
}

void TDatabase::Commit() {
    if (!GetConnected() || !dbi::InTransaction(FHandle)) dbi::RaiseEngine(DBIERR_NOTINTRANSACTION, String());
    dbi::Exec(FHandle, "COMMIT");
    // SQLite may refuse COMMIT as busy and keep the transaction open, so the counter moves after
    // it has gone through.
    ++FHandle->Generation;
}

void TDatabase::Rollback() {
    if (!GetConnected() || !dbi::InTransaction(FHandle)) dbi::RaiseEngine(DBIERR_NOTINTRANSACTION, String());
    dbi::Exec(FHandle, "ROLLBACK");
    ++FHandle->Generation;
    // Open datasets show what the file holds again.
    for (TDBDataSet* d : std::vector<TDBDataSet*>(FDataSets))
        if (d->GetActive() && d->GetState() == dsBrowse) d->Refresh();
}

Boolean TDatabase::GetInTransaction() const { return GetConnected() && dbi::InTransaction(FHandle); }

// ParseSQL gives the text to run and the names of its parameters, which are bound by position:
// item i goes to placeholder i + 1, since SQLite counts from 1. A name that Params lacks, or a
// null Params when the text has parameters, raises before anything runs.
Integer TDatabase::Execute(const String& SQL, TParams* Params) {
    Open();
    TParams parsed;
    String text = parsed.ParseSQL(SQL, true);
    dbi::TStmt s(FHandle, StringToUtf8(text));
    for (Integer i = 0; i < parsed.GetCount(); ++i) {
        String name = parsed.GetItems(i)->GetName();
        TParam* p = Params ? Params->FindParam(name) : nullptr;
        if (!p) dbi::RaiseEngine(DBIERR_INVALIDPARAM, u"No value for parameter " + name);
        s.BindVariant(i + 1, p->GetValue());
    }
    Integer n = 0;
    // A savepoint works inside or outside a transaction and lets a failed statement be undone
    // without ending the caller's transaction.
    dbi::InSavepoint(FHandle, [&] { n = s.Exec(); });
    return n;
}

void TDatabase::DataSetOpened(TDBDataSet* DataSet) {
    if (std::find(FDataSets.begin(), FDataSets.end(), DataSet) == FDataSets.end()) FDataSets.push_back(DataSet);
}

void TDatabase::DataSetClosed(TDBDataSet* DataSet) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}


} // namespace velmora
