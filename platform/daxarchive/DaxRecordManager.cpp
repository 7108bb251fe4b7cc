#include "DaxRecordManager.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "SqliteStmt.h"

namespace {
std::unique_ptr<DaxRecordManager> s_manager;
using Stmt = talvix::SqliteStmt;

const char* const kSchema =
    // Large pages for a new file: a long line (up to the 20 KB message limit)
    // fits one page instead of an overflow chain of six, so a burst is written
    // in a sixteenth of the writes; on a busy disk every write waits, and the
    // quit writes the whole backlog. A transaction's pages stay in the cache
    // instead of spilling to the log half-way. An existing file keeps its
    // page size.
    // Each commit reaches the disk before it returns (FULL: the log is
    // synced): the server is told a message is stored only after the commit
    // that holds it, and forgets it then. Batches keep that one sync per burst.
    "PRAGMA page_size=65536; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-16384;"
    "CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY AUTOINCREMENT, peer TEXT NOT NULL,"
    " sender TEXT, sender_name TEXT, time TEXT, body TEXT, extension TEXT, outgoing INTEGER NOT NULL,"
    " unread INTEGER NOT NULL, kind INTEGER NOT NULL, sender_jid TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS records_peer ON records(peer, id);"
    "CREATE INDEX IF NOT EXISTS records_unread ON records(kind, peer, id) WHERE unread <> 0;"
    // The delivery state of sent SMS records, found by the send request's cookie.
    "CREATE TABLE IF NOT EXISTS sms_states(record_id INTEGER PRIMARY KEY, cookie TEXT NOT NULL,"
    " state INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sms_states_cookie ON sms_states(cookie, state);"
    // Files other users offered, by receiver and stream id.
    "CREATE TABLE IF NOT EXISTS file_come(owner TEXT NOT NULL, stream TEXT NOT NULL, sender TEXT, name TEXT,"
    " url TEXT, size INTEGER, path TEXT, part_path TEXT, downloaded INTEGER NOT NULL, time INTEGER,"
    " PRIMARY KEY(owner, stream));"
    // Keys of received messages (sender, id, body), the latest kDeliveriesKept:
    // a message the server hands over again after a crash is known by it.
    "CREATE TABLE IF NOT EXISTS deliveries(seq INTEGER PRIMARY KEY, key INTEGER NOT NULL UNIQUE);"
    // Per group chat: how far its lines are stored, by the room's archive id
    // (every archived line up to it is stored) and by the server's clock,
    // and whether the user is in it (rejoined at the next sign-in).
    "CREATE TABLE IF NOT EXISTS rooms(room TEXT PRIMARY KEY, archive_after TEXT NOT NULL DEFAULT '',"
    " server_since TEXT NOT NULL DEFAULT '', joined INTEGER NOT NULL DEFAULT 0);"
    // Written and emptied again to learn whether the disk takes writes after a fault.
    "CREATE TABLE IF NOT EXISTS store_probe(n INTEGER);";

const int64_t kDeliveriesKept = 200000;
/// Deliveries noted between two prunes. A prune touches most pages of the
/// keys' index whatever it deletes, so it comes seldom, and deletes few
/// enough rows to take milliseconds.
const int kDeliveriesPerPrune = 10000;

/// Deletes the deliveries beyond the latest kDeliveriesKept.
void PruneDeliveries(sqlite3* db) {
    Stmt prune(db, "DELETE FROM deliveries WHERE seq <= (SELECT max(seq) FROM deliveries) - ?");
    if (!prune) return;
    prune.Bind(1, kDeliveriesKept);
    prune.Step();
}

/// A store made before the records kept their writers' real addresses gets the column.
bool AddSenderAddresses(sqlite3* db) {
    sqlite3_stmt* probe = nullptr;
    const bool has = sqlite3_prepare_v2(db, "SELECT sender_jid FROM records LIMIT 0", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return has || sqlite3_exec(db, "ALTER TABLE records ADD COLUMN sender_jid TEXT NOT NULL DEFAULT ''", nullptr, nullptr,
                               nullptr) == SQLITE_OK;
}

/// The log's pages in the default's 4 MB, whatever the file's page size.
int CheckpointPages(sqlite3* db) {
    Stmt s(db, "PRAGMA page_size");
    const int64_t pageSize = s && s.Step() == SQLITE_ROW ? s.Int(0) : 0;
    return pageSize > 0 ? static_cast<int>(std::max<int64_t>(1, (4 << 20) / pageSize)) : 1000;
}

/// What a failed write of `db` with result `rc` says of the store.
StoreFault FaultOf(sqlite3* db, int rc) {
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (extended == SQLITE_READONLY_DBMOVED) return StoreFault::WriteFailed;  // the file was removed under it
    if (err == EROFS || (rc & 0xff) == SQLITE_READONLY) return StoreFault::ReadOnly;
    if (err == ENOSPC || err == EDQUOT || (rc & 0xff) == SQLITE_FULL) return StoreFault::Full;
    return StoreFault::WriteFailed;
}

/// Why a file or folder could not be had, from the failed call's errno.
StoreFault OpenFault(int err) {
    if (err == EROFS) return StoreFault::ReadOnly;
    if (err == ENOSPC || err == EDQUOT) return StoreFault::Full;
    return StoreFault::CannotOpen;
}

const char* FaultName(StoreFault fault) {
    switch (fault) {
        case StoreFault::NoFault: return "none";
        case StoreFault::CannotOpen: return "cannot be opened";
        case StoreFault::ReadOnly: return "read-only";
        case StoreFault::Full: return "disk full";
        case StoreFault::WriteFailed: return "write failed";
    }
    return "unknown";
}

const char* const kColumns = "id, peer, sender, sender_name, time, body, extension, outgoing, unread, kind";

/// Creates the file owner-only before SQLite opens it (its WAL files follow the mode).
bool MakePrivateFile(const wxString& path) {
    const int fd = ::open(path.fn_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

MessageRecord ReadRow(const Stmt& s) {
    MessageRecord r;
    r.id = s.Int(0);
    r.peer = s.Text(1);
    r.sender = s.Text(2);
    r.senderName = s.Text(3);
    r.time = s.Text(4);
    r.body = s.Text(5);
    r.extension = s.Text(6);
    r.outgoing = s.Int(7) != 0;
    r.unread = s.Int(8) != 0;
    r.kind = static_cast<int>(s.Int(9));
    return r;
}
}  // namespace

DaxRecordManager* DaxRecordManager::GetInstance() {
    if (!s_manager) s_manager.reset(new DaxRecordManager);
    return s_manager.get();
}

void DaxRecordManager::Release() { s_manager.reset(); }

DaxRecordManager* DaxRecordManager::Find() { return s_manager.get(); }

DaxRecordManager::DaxRecordManager() : m_statements(std::make_unique<talvix::SqliteStmtCache>()) {}

DaxRecordManager::~DaxRecordManager() {
    WaitForSearches();
    CloseConn();
}

void DaxRecordManager::WaitForSearches() {
    for (std::thread& worker : m_workers) worker.join();
    m_workers.clear();
}

void DaxRecordManager::RegistAsyncSessionKey(wxEvtHandler* handler) {
    if (handler && !IsRegistered(handler)) m_handlers.push_back(handler);
}

void DaxRecordManager::UnRegistAsyncSessionKey(wxEvtHandler* handler) {
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
}

bool DaxRecordManager::IsRegistered(wxEvtHandler* handler) const {
    return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
}

void DaxRecordManager::PostAsyncResult(const wxEvent& event) {
    for (wxEvtHandler* handler : m_handlers) handler->AddPendingEvent(event);
}

void DaxRecordManager::SetRecordPath(const wxString& folder) { m_folder = folder; }

void DaxRecordManager::BeginBatch() {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (m_inBatch || !Writable() || !app) return;  // without an event loop each insert commits alone
    if (const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        FailWrite(rc);
        return;
    }
    m_inBatch = true;
    // Queued behind the messages already waiting: they all land in this transaction.
    app->CallAfter([] {
        if (s_manager) s_manager->CommitBatch();
    });
}

void DaxRecordManager::CommitBatch() {
    if (!m_inBatch) return;
    m_inBatch = false;
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(m_afterCommit);
    StoredPeers peers;
    peers.swap(m_batchPeers);
    bool stored = m_db && !m_batchFailed;
    // A full disk or an I/O error may have rolled the transaction back
    // already: what was written after that committed alone, and is not
    // trusted either.
    if (stored && sqlite3_get_autocommit(m_db)) {
        FailWrite(sqlite3_errcode(m_db));
        stored = false;
    }
    // A file removed under the open connection takes writes that no later
    // start finds: the records vanished.
    if (int moved = 0; stored && sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
                       moved) {
        SetFault(StoreFault::WriteFailed);
        stored = false;
    }
    if (stored)
        if (const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            FailWrite(rc);
            stored = false;
        }
    if (!stored) {
        // Not stored: the server is never told, and hands them over again.
        if (m_db) {
            wxLogWarning("the message records could not be saved: %s", sqlite3_errmsg(m_db));
            if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    m_batchFailed = false;
    for (const std::function<void(bool)>& done : waiting) done(stored);
    if (stored && !peers.empty()) TellWatchers(peers);
}

void DaxRecordManager::FailWrite(int rc) {
    if (m_inBatch) m_batchFailed = true;
    SetFault(FaultOf(m_db, rc));
}

void DaxRecordManager::SetFault(StoreFault fault) {
    if (fault == m_fault) return;
    m_fault = fault;
    if (fault != StoreFault::NoFault)
        wxLogWarning("the message records take nothing (%s): received lines are not acknowledged until they do",
                     FaultName(fault));
    else
        wxLogMessage("the message records take lines again");
    // A watcher may unwatch: each is looked up again.
    std::vector<const void*> owners;
    for (const auto& w : m_faultWatchers) owners.push_back(w.first);
    for (const void* owner : owners)
        for (const auto& w : m_faultWatchers)
            if (w.first == owner) {
                const auto watcher = w.second;
                watcher(fault);
                break;
            }
}

void DaxRecordManager::WatchFault(const void* owner, std::function<void(StoreFault)> watcher) {
    UnwatchFault(owner);
    m_faultWatchers.emplace_back(owner, std::move(watcher));
}

void DaxRecordManager::UnwatchFault(const void* owner) {
    m_faultWatchers.erase(std::remove_if(m_faultWatchers.begin(), m_faultWatchers.end(),
                                         [owner](const auto& w) { return w.first == owner; }),
                          m_faultWatchers.end());
}

bool DaxRecordManager::Recover() {
    if (m_fault == StoreFault::NoFault && m_db) return true;
    // The rooms' marks and joins, read while the old connection still
    // reads them: a file made anew (the old one removed) gets them back, so
    // that each room is caught up from its last stored line, not from
    // whatever history it replays.
    if (m_db) {
        Stmt s(m_db, "SELECT room, archive_after, server_since, joined FROM rooms");
        m_carriedRooms.clear();
        while (s && s.Step() == SQLITE_ROW)
            m_carriedRooms.push_back({s.Text(0), {s.Text(1), s.Text(2), s.Int(3) != 0}});
    }
    // Opened afresh: the file may be gone or replaced, and a connection that
    // met an I/O error is not trusted again.
    const StoreFault fault = OpenStore();
    if (fault == StoreFault::NoFault && !m_carriedRooms.empty()) {
        Stmt count(m_db, "SELECT count(*) FROM rooms");
        if (count && count.Step() == SQLITE_ROW && count.Int(0) == 0) {
            Stmt put(m_db, "INSERT OR IGNORE INTO rooms(room, archive_after, server_since, joined) VALUES(?, ?, ?, ?)");
            for (const auto& [room, mark] : m_carriedRooms) {
                if (!put) break;
                put.Bind(1, room);
                put.Bind(2, mark.archiveAfter);
                put.Bind(3, mark.serverSince);
                put.Bind(4, static_cast<int64_t>(mark.joined));
                put.Step();
                put.Reset();
            }
        }
    }
    if (fault == StoreFault::NoFault) m_carriedRooms.clear();
    SetFault(fault);
    return fault == StoreFault::NoFault;
}

void DaxRecordManager::NoteStoredPeer(StoredPeers& peers, const wxString& peer, int kind) {
    for (auto it = peers.begin(); it != peers.end(); ++it)
        if (it->first == peer) {
            peers.erase(it);
            break;
        }
    peers.emplace_back(peer, kind);
}

void DaxRecordManager::WatchCommits(const void* owner, std::function<void(const StoredPeers&)> watcher) {
    UnwatchCommits(owner);
    m_commitWatchers.emplace_back(owner, std::move(watcher));
}

void DaxRecordManager::UnwatchCommits(const void* owner) {
    m_commitWatchers.erase(std::remove_if(m_commitWatchers.begin(), m_commitWatchers.end(),
                                          [owner](const auto& w) { return w.first == owner; }),
                           m_commitWatchers.end());
}

void DaxRecordManager::TellWatchers(const StoredPeers& peers) {
    // A watcher may unwatch (its window closes): each is looked up again.
    std::vector<const void*> owners;
    for (const auto& w : m_commitWatchers) owners.push_back(w.first);
    for (const void* owner : owners)
        for (const auto& w : m_commitWatchers)
            if (w.first == owner) {
                const auto watcher = w.second;
                watcher(peers);
                break;
            }
}

void DaxRecordManager::AfterCommit(std::function<void(bool)> stored) {
    if (!m_inBatch) {
        stored(m_db && m_fault == StoreFault::NoFault);
        return;
    }
    m_afterCommit.push_back(std::move(stored));
}

bool DaxRecordManager::NoteDelivery(uint64_t key) {
    if (!Writable()) return true;
    BeginBatch();
    Stmt s(*m_statements, m_db, "INSERT OR IGNORE INTO deliveries(key) VALUES(?)");
    if (!s) return true;
    s.Bind(1, static_cast<int64_t>(key));
    const int rc = s.Step();
    if (rc != SQLITE_DONE) FailWrite(rc);
    const bool fresh = rc != SQLITE_DONE || sqlite3_changes(m_db) > 0;
    // Pruned as it grows, in the batch, not only at the sign-in: one session
    // of a hundred thousand lines notes as many.
    if (fresh && ++m_deliveriesNoted % kDeliveriesPerPrune == 0) PruneDeliveries(m_db);
    return fresh;
}

void DaxRecordManager::ForgetDelivery(uint64_t key) {
    if (!m_db) return;
    Stmt s(*m_statements, m_db, "DELETE FROM deliveries WHERE key = ?");
    if (!s) return;
    s.Bind(1, static_cast<int64_t>(key));
    s.Step();
}

RoomMark DaxRecordManager::LoadRoomMark(const wxString& room) const {
    RoomMark mark;
    Stmt s(m_db, "SELECT archive_after, server_since, joined FROM rooms WHERE room = ?");
    if (!s) return mark;
    s.Bind(1, room);
    if (s.Step() != SQLITE_ROW) return mark;
    mark.archiveAfter = s.Text(0);
    mark.serverSince = s.Text(1);
    mark.joined = s.Int(2) != 0;
    return mark;
}

bool DaxRecordManager::SetRoomMark(const wxString& room, const char* upsert, const wxString& value) {
    // While the store is faulty no mark moves: it would pass the lines lost meanwhile.
    if (!Writable() || room.empty()) return false;
    BeginBatch();  // with the lines it follows: a commit never holds a mark beyond its lines
    Stmt s(*m_statements, m_db, upsert);
    if (!s) return false;
    s.Bind(1, room);
    s.Bind(2, value);
    const int rc = s.Step();
    if (rc != SQLITE_DONE) FailWrite(rc);
    return rc == SQLITE_DONE;
}

bool DaxRecordManager::SetRoomArchiveMark(const wxString& room, const wxString& archiveId) {
    return !archiveId.empty() && SetRoomMark(room,
                                              "INSERT INTO rooms(room, archive_after) VALUES(?, ?)"
                                              " ON CONFLICT(room) DO UPDATE SET archive_after = excluded.archive_after",
                                              archiveId);
}

bool DaxRecordManager::SetRoomServerTime(const wxString& room, const wxString& stamp) {
    // ISO UTC stamps of one form compare as text; only a later one moves the mark.
    if (stamp.empty() || LoadRoomMark(room).serverSince >= stamp) return false;
    return SetRoomMark(room,
                       "INSERT INTO rooms(room, server_since) VALUES(?, ?)"
                       " ON CONFLICT(room) DO UPDATE SET server_since = excluded.server_since",
                       stamp);
}

bool DaxRecordManager::SetRoomJoined(const wxString& room, bool joined) {
    return SetRoomMark(room,
                       "INSERT INTO rooms(room, joined) VALUES(?, ?) ON CONFLICT(room) DO UPDATE SET joined = excluded.joined",
                       joined ? "1" : "0");
}

std::vector<wxString> DaxRecordManager::LoadJoinedRooms() const {
    std::vector<wxString> rooms;
    Stmt s(m_db, "SELECT room FROM rooms WHERE joined <> 0 ORDER BY room");
    if (!s) return rooms;
    while (s.Step() == SQLITE_ROW) rooms.push_back(s.Text(0));
    return rooms;
}

void DaxRecordManager::CloseConn() {
    CommitBatch();
    RecordCheckpointer::Unwatch(m_db);
    m_statements->Clear();  // an open statement would keep the connection open (and hold the log)
    // The checkpointer folds the log, kept near its 4 MB while the client
    // ran, into the file on its own connection as it ends; closing this one
    // adds no checkpoint of its own.
    m_checkpointer.reset();
    if (m_db) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool DaxRecordManager::ReSetRecordConn() {
    const StoreFault fault = OpenStore();
    SetFault(fault);
    return fault == StoreFault::NoFault;
}

StoreFault DaxRecordManager::OpenStore() {
    CloseConn();
    if (m_folder.empty()) return StoreFault::CannotOpen;
    errno = 0;
    if (!wxFileName::DirExists(m_folder) && !wxFileName::Mkdir(m_folder, 0700, wxPATH_MKDIR_FULL))
        return OpenFault(errno);
    const wxString path = wxFileName(m_folder, "Msg.db").GetFullPath();
    if (!MakePrivateFile(path)) {
        const int err = errno;
        wxLogWarning("cannot create the message records %s", path);
        return OpenFault(err);
    }
    const wxScopedCharBuffer utf8 = path.utf8_str();
    int rc = sqlite3_open_v2(utf8.data(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !AddSenderAddresses(m_db)) rc = sqlite3_errcode(m_db) != SQLITE_OK ? sqlite3_errcode(m_db) : SQLITE_ERROR;
    // A write that reaches the disk: a full one opens all the same.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE; INSERT INTO store_probe(n) VALUES(1); DELETE FROM store_probe; COMMIT;",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const StoreFault fault = FaultOf(m_db, rc);
        wxLogWarning("the message records %s are unusable", path);
        if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        CloseConn();
        return fault == StoreFault::WriteFailed ? StoreFault::CannotOpen : fault;
    }
    sqlite3_busy_timeout(m_db, 2000);
    // The log is folded in off this thread, at the default's 4 MB; when the
    // writer starts it over, it is cut back to twice that.
    const int pages = CheckpointPages(m_db);
    m_checkpointer = std::make_unique<RecordCheckpointer>(utf8.data());
    m_checkpointer->Watch(m_db, pages);
    sqlite3_exec(m_db, "PRAGMA journal_size_limit=8388608", nullptr, nullptr, nullptr);
    PruneDeliveries(m_db);
    return StoreFault::NoFault;
}

int64_t DaxRecordManager::AddRecord(const MessageRecord& r) {
    if (!Writable() || !m_enableHistory || r.peer.empty()) return 0;
    BeginBatch();
    Stmt s(*m_statements, m_db,
           "INSERT INTO records(peer, sender, sender_name, time, body, extension, outgoing, unread, kind, sender_jid)"
           " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!s) return 0;
    s.Bind(1, r.peer);
    s.Bind(2, r.sender);
    s.Bind(3, r.senderName);
    s.Bind(4, r.time);
    s.Bind(5, r.body);
    s.Bind(6, r.extension);
    s.Bind(7, static_cast<int64_t>(r.outgoing));
    s.Bind(8, static_cast<int64_t>(r.unread));
    s.Bind(9, static_cast<int64_t>(r.kind));
    s.Bind(10, r.senderJid);
    if (const int rc = s.Step(); rc != SQLITE_DONE) {
        FailWrite(rc);
        return 0;
    }
    const int64_t id = sqlite3_last_insert_rowid(m_db);
    if (!m_commitWatchers.empty()) {
        if (m_inBatch)
            NoteStoredPeer(m_batchPeers, r.peer, r.kind);
        else
            TellWatchers({{r.peer, r.kind}});
    }
    return id;
}

bool DaxRecordManager::MarkRead(const wxString& peer) {
    Stmt s(m_db, "UPDATE records SET unread = 0 WHERE peer = ? AND unread <> 0");
    if (!s) return false;
    s.Bind(1, peer);
    return s.Step() == SQLITE_DONE;
}

bool DaxRecordManager::MarkRead(const wxString& peer, const std::vector<int64_t>& ids) {
    return MarkRead(peer, ids, "UPDATE records SET unread = 0 WHERE peer = ? AND id = ? AND unread <> 0");
}

bool DaxRecordManager::MarkLinesRead(const wxString& peer, const std::vector<int64_t>& ids) {
    static const std::string sql =
        "UPDATE records SET unread = 0 WHERE peer = ? AND id = ? AND unread <> 0 AND kind <> " +
        std::to_string(RECORD_REQUEST);
    return MarkRead(peer, ids, sql.c_str());
}

bool DaxRecordManager::MarkRead(const wxString& peer, const std::vector<int64_t>& ids, const char* sql) {
    if (ids.empty()) return true;
    BeginBatch();  // one transaction for a window's lines, not one per line
    Stmt s(*m_statements, m_db, sql);
    if (!s) return false;
    for (const int64_t id : ids) {
        s.Bind(1, peer);
        s.Bind(2, id);
        if (const int rc = s.Step(); rc != SQLITE_DONE) {
            if (m_inBatch) FailWrite(rc);  // the batch holds received lines too
            return false;
        }
        s.Reset();
    }
    return true;
}

int DaxRecordManager::CountUnreadConversationLines() const {
    Stmt s(m_db, "SELECT count(*) FROM records WHERE unread <> 0 AND kind IN (?, ?)");
    if (!s) return 0;
    s.Bind(1, static_cast<int64_t>(RECORD_CHAT));
    s.Bind(2, static_cast<int64_t>(RECORD_GROUPCHAT));
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.Int(0)) : 0;
}

bool DaxRecordManager::MarkUnread(const wxString& peer, int64_t id) {
    Stmt s(m_db, "UPDATE records SET unread = 1 WHERE peer = ? AND id = ?");
    if (!s) return false;
    s.Bind(1, peer);
    s.Bind(2, id);
    return s.Step() == SQLITE_DONE && sqlite3_changes(m_db) == 1;
}

int DaxRecordManager::CountUnreadRecords() const {
    Stmt s(m_db, "SELECT count(*) FROM records WHERE unread <> 0");
    return s && s.Step() == SQLITE_ROW ? static_cast<int>(s.Int(0)) : 0;
}

int DaxRecordManager::CountUnreadOfKind(int kind) const {
    Stmt s(m_db, "SELECT count(*) FROM records WHERE unread <> 0 AND kind = ?");
    if (!s) return 0;
    s.Bind(1, static_cast<int64_t>(kind));
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.Int(0)) : 0;
}

int64_t DaxRecordManager::FindUnread(const wxString& peer, int kind, const wxString& body,
                                     const wxString& extension) const {
    Stmt s(m_db,
           "SELECT id FROM records WHERE unread <> 0 AND kind = ? AND peer = ? AND body = ? AND extension = ? LIMIT 1");
    if (!s) return 0;
    s.Bind(1, static_cast<int64_t>(kind));
    s.Bind(2, peer);
    s.Bind(3, body);
    s.Bind(4, extension);
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

std::vector<MessageRecord> DaxRecordManager::LoadOldestUnread(const std::vector<int>& kinds, int limit) const {
    std::vector<MessageRecord> out;
    if (kinds.empty() || limit <= 0) return out;
    wxString marks;
    for (size_t i = 0; i < kinds.size(); ++i) marks += i ? ", ?" : "?";
    const wxString sql = wxString::Format(
        "SELECT %s FROM records WHERE unread <> 0 AND kind IN (%s) ORDER BY id ASC LIMIT ?", kColumns, marks);
    Stmt s(m_db, sql.utf8_str());
    if (!s) return out;
    int at = 1;
    for (const int kind : kinds) s.Bind(at++, static_cast<int64_t>(kind));
    s.Bind(at, static_cast<int64_t>(limit));
    while (s.Step() == SQLITE_ROW) out.push_back(ReadRow(s));
    return out;
}

std::vector<MessageRecord> DaxRecordManager::LoadUnreadRecords(const wxString& peer, int limit) const {
    std::vector<MessageRecord> out = Query("peer = ? AND unread <> 0", peer, limit);
    std::reverse(out.begin(), out.end());
    return out;
}

int DaxRecordManager::CountUnread(const wxString& peer) const {
    Stmt s(m_db, "SELECT count(*) FROM records WHERE peer = ? AND unread <> 0");
    if (!s) return 0;
    s.Bind(1, peer);
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.Int(0)) : 0;
}

std::vector<MessageRecord> DaxRecordManager::Query(const char* where, const wxString& arg, int limit) const {
    std::vector<MessageRecord> out;
    const wxString sql = wxString::Format("SELECT %s FROM records WHERE %s ORDER BY id DESC LIMIT ?", kColumns, where);
    Stmt s(m_db, sql.utf8_str());
    if (!s) return out;
    s.Bind(1, arg);
    s.Bind(2, static_cast<int64_t>(limit));
    while (s.Step() == SQLITE_ROW) out.push_back(ReadRow(s));
    return out;
}

std::vector<RecordRow> DaxRecordManager::QueryRows(const char* where, const wxString& arg, const char* order, int limit,
                                                   int64_t offset, size_t rowChars) const {
    std::vector<RecordRow> out;
    if (limit <= 0 || offset < 0) return out;
    // The texts a row shows are cut by the store: a row costs its start,
    // whatever the record holds; the extension is not read at all.
    const wxString sql = wxString::Format(
        "SELECT id, peer, substr(sender, 1, ?1), substr(sender_name, 1, ?1), substr(time, 1, ?1), substr(body, 1, ?1),"
        " length(body), outgoing, unread, kind FROM records WHERE %s ORDER BY %s LIMIT ?3 OFFSET ?4",
        where, order);
    Stmt s(m_db, sql.utf8_str());
    if (!s) return out;
    s.Bind(1, static_cast<int64_t>(rowChars));
    s.Bind(2, arg);
    s.Bind(3, static_cast<int64_t>(limit));
    s.Bind(4, offset);
    while (s.Step() == SQLITE_ROW) {
        RecordRow& row = out.emplace_back();
        row.record.id = s.Int(0);
        row.record.peer = s.Text(1);
        row.record.sender = s.Text(2);
        row.record.senderName = s.Text(3);
        row.record.time = s.Text(4);
        row.record.body = s.Text(5);
        row.bodyChars = s.Int(6);
        row.record.outgoing = s.Int(7) != 0;
        row.record.unread = s.Int(8) != 0;
        row.record.kind = static_cast<int>(s.Int(9));
    }
    return out;
}

std::vector<RecordRow> DaxRecordManager::LoadRowsFrom(const wxString& peer, int64_t first, int limit,
                                                      size_t rowChars) const {
    return QueryRows("peer = ?2", peer, "id ASC", limit, first, rowChars);
}

std::optional<MessageRecord> DaxRecordManager::LoadRecord(int64_t id) const {
    return LoadRecord(m_db, id);
}

std::optional<MessageRecord> DaxRecordManager::LoadRecord(sqlite3* db, int64_t id) {
    const wxString sql = wxString::Format("SELECT %s FROM records WHERE id = ?", kColumns);
    Stmt s(db, sql.utf8_str());
    if (!s) return std::nullopt;
    s.Bind(1, id);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return ReadRow(s);
}

wxString DaxRecordManager::CommittedStoreFile() {
    if (!m_db) return wxString();
    CommitBatch();
    return wxFileName(m_folder, "Msg.db").GetFullPath();
}

std::vector<MessageRecord> DaxRecordManager::LoadRecords(const wxString& peer, int limit) const {
    std::vector<MessageRecord> out = Query("peer = ?", peer, limit);
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<MessageRecord> DaxRecordManager::LoadRecordsBefore(const wxString& peer, int64_t beforeId,
                                                                int limit) const {
    std::vector<MessageRecord> out;
    if (beforeId <= 0 || limit <= 0) return out;
    const wxString sql =
        wxString::Format("SELECT %s FROM records WHERE peer = ? AND id < ? ORDER BY id DESC LIMIT ?", kColumns);
    Stmt s(m_db, sql.utf8_str());
    if (!s) return out;
    s.Bind(1, peer);
    s.Bind(2, beforeId);
    s.Bind(3, static_cast<int64_t>(limit));
    while (s.Step() == SQLITE_ROW) out.push_back(ReadRow(s));
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<MessageRecord> DaxRecordManager::LoadRecordsAfter(const wxString& peer, int64_t afterId,
                                                               int limit) const {
    std::vector<MessageRecord> out;
    if (afterId < 0 || limit <= 0) return out;
    const wxString sql =
        wxString::Format("SELECT %s FROM records WHERE peer = ? AND id > ? ORDER BY id ASC LIMIT ?", kColumns);
    Stmt s(m_db, sql.utf8_str());
    if (!s) return out;
    s.Bind(1, peer);
    s.Bind(2, afterId);
    s.Bind(3, static_cast<int64_t>(limit));
    while (s.Step() == SQLITE_ROW) out.push_back(ReadRow(s));
    return out;
}

std::vector<MessageRecord> DaxRecordManager::LoadRecordsFrom(const wxString& peer, int64_t first, int limit) const {
    std::vector<MessageRecord> out;
    if (first < 0 || limit <= 0) return out;
    const wxString sql =
        wxString::Format("SELECT %s FROM records WHERE peer = ? ORDER BY id ASC LIMIT ? OFFSET ?", kColumns);
    Stmt s(m_db, sql.utf8_str());
    if (!s) return out;
    s.Bind(1, peer);
    s.Bind(2, static_cast<int64_t>(limit));
    s.Bind(3, first);
    while (s.Step() == SQLITE_ROW) out.push_back(ReadRow(s));
    return out;
}

int64_t DaxRecordManager::CountRecords(const wxString& peer) const {
    return CountRecordsBefore(peer, std::numeric_limits<int64_t>::max());
}

int64_t DaxRecordManager::CountRecordsBefore(const wxString& peer, int64_t beforeId) const {
    // Counted over the (peer, id) index alone.
    Stmt s(m_db, "SELECT count(*) FROM records WHERE peer = ? AND id < ?");
    if (!s) return 0;
    s.Bind(1, peer);
    s.Bind(2, beforeId);
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

int64_t DaxRecordManager::NewestRecordId(const wxString& peer) const {
    Stmt s(m_db, "SELECT max(id) FROM records WHERE peer = ?");
    if (!s) return 0;
    s.Bind(1, peer);
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

std::vector<MessageRecord> DaxRecordManager::SearchRecords(const wxString& text, int limit) const {
    return Query("body LIKE '%' || ? || '%' ESCAPE '\\'", talvix::EscapeLike(text), limit);
}

std::vector<RecordRow> DaxRecordManager::SearchRows(const wxString& text, int limit, size_t rowChars) const {
    return QueryRows("body LIKE '%' || ?2 || '%' ESCAPE '\\'", talvix::EscapeLike(text), "id DESC", limit, 0, rowChars);
}

std::vector<wxString> DaxRecordManager::LoadRecentPeers(int kind, int limit) const {
    std::vector<wxString> out;
    Stmt s(m_db, "SELECT peer FROM records WHERE kind = ? GROUP BY peer ORDER BY max(id) DESC LIMIT ?");
    if (!s) return out;
    s.Bind(1, static_cast<int64_t>(kind));
    s.Bind(2, static_cast<int64_t>(limit));
    while (s.Step() == SQLITE_ROW) out.push_back(s.Text(0));
    return out;
}

std::vector<wxString> DaxRecordManager::LoadRecentPeersExcept(int kind, int limit) const {
    std::vector<wxString> out;
    Stmt s(m_db, "SELECT peer FROM records WHERE kind <> ? GROUP BY peer ORDER BY max(id) DESC LIMIT ?");
    if (!s) return out;
    s.Bind(1, static_cast<int64_t>(kind));
    s.Bind(2, static_cast<int64_t>(limit));
    while (s.Step() == SQLITE_ROW) out.push_back(s.Text(0));
    return out;
}

std::vector<wxString> DaxRecordManager::LoadRecentConversations(int limit) const {
    std::vector<wxString> out;
    Stmt s(m_db, "SELECT peer FROM records GROUP BY peer ORDER BY max(id) DESC LIMIT ?");
    if (!s) return out;
    s.Bind(1, static_cast<int64_t>(limit));
    while (s.Step() == SQLITE_ROW) out.push_back(s.Text(0));
    return out;
}

namespace {
// One row per conversation: its latest unread record (the partial index
// records_unread answers it without touching read records).
const char* const kDistinctUnread =
    "SELECT id, peer, sender, sender_name, time, body, extension, outgoing, unread, kind FROM records"
    " WHERE id IN (SELECT max(id) FROM records WHERE kind = ? AND unread <> 0 GROUP BY peer) ORDER BY id";

std::vector<MessageRecord> DistinctUnread(sqlite3* db, int kind) {
    std::vector<MessageRecord> out;
    Stmt s(db, kDistinctUnread);
    if (!s) return out;
    s.Bind(1, static_cast<int64_t>(kind));
    while (s.Step() == SQLITE_ROW) out.push_back(ReadRow(s));
    return out;
}
}  // namespace

std::vector<MessageRecord> DaxRecordManager::LoadDistinctUnread(int kind) const {
    return DistinctUnread(m_db, kind);
}

void DaxRecordManager::SearchDistinctUnreadAsync(wxEvtHandler* owner, int kind, RecordsCallback done) {
    const wxString path = m_db ? wxFileName(m_folder, "Msg.db").GetFullPath() : wxString();
    auto deliver = [owner, done = std::move(done)](std::vector<MessageRecord> records) {
        // The owner may have gone (or the store been released) meanwhile.
        if (s_manager && s_manager->IsRegistered(owner)) done(std::move(records));
    };
    if (path.empty() || !wxTheApp) {
        if (wxTheApp) wxTheApp->CallAfter([deliver] { deliver({}); });
        return;
    }
    // The search reads on a connection of its own: records stored so far in
    // the open batch must be committed first, or it would not see them.
    CommitBatch();
    const std::string file = path.utf8_string();
    m_workers.emplace_back([file, kind, deliver] {
        pthread_setname_np(pthread_self(), "unread-search");  // found by name in a process's task list
        std::vector<MessageRecord> records;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 2000);
            records = DistinctUnread(db, kind);
        }
        sqlite3_close(db);
        // Outside the shut-down chain's wait (a store released late) wx may have ended.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->CallAfter([deliver, records = std::move(records)]() mutable { deliver(std::move(records)); });
    });
}

int DaxRecordManager::DeleteRoomRecordsOf(const wxString& roomId, const wxString& remote) {
    const wxString bare = remote.BeforeFirst('/').Lower();
    if (!m_db || roomId.empty() || bare.empty() || bare.Find('@') == wxNOT_FOUND) return 0;
    // By the address the room gave for the writer, never by a nick: another
    // person may have written under it.
    Stmt s(m_db, "DELETE FROM records WHERE peer = ? AND outgoing = 0 AND sender_jid = ?");
    if (!s) return 0;
    s.Bind(1, roomId);
    s.Bind(2, bare);
    return s.Step() == SQLITE_DONE ? sqlite3_changes(m_db) : 0;
}
