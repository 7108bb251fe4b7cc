#pragma once
// The message records of the signed-in user, and the receivers of
// asynchronous history results.
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "MessageRecord.h"
#include "RecordCheckpointer.h"

namespace talvix {
class SqliteStmtCache;
}
class wxEvtHandler;
class wxEvent;
struct sqlite3;

/// How far a group chat's lines are stored, and whether the user is in it.
struct RoomMark {
    wxString archiveAfter;  ///< the room's archive id up to which every line is stored
    wxString serverSince;   ///< the newest stored line's time on the server's clock (ISO UTC)
    bool joined = false;
};

/// Why the message records take nothing now: what arrives is neither
/// stored nor acknowledged until they do again.
enum class StoreFault {
    NoFault,
    CannotOpen,  ///< the file could not be opened or created
    ReadOnly,    ///< its file system takes no writes
    Full,        ///< no space is left on its disk
    WriteFailed  ///< a write failed otherwise (an I/O error, the file gone)
};

/// Why records are not kept, in the user's words ("the disk of your records
/// is full"); empty for NoFault.
wxString DescribeStoreFault(StoreFault fault);

/// Message records in `<user folder>/Msg.db` (SQLite, mode 0600, every value
/// through bound parameters). Windows that want history results register
/// here and must unregister before they go away. GUI thread only.
class DaxSMSSearchCondition;
class DaxFileComeSearchCondition;
struct FileComeRecord;

class DaxRecordManager {
public:
    static DaxRecordManager* GetInstance();
    /// Closes the store and forgets the singleton (shut-down and tests).
    static void Release();
    /// The store when it exists (never creates it).
    static DaxRecordManager* Find();
    ~DaxRecordManager();

    /// Registers `handler` once; a second registration is ignored.
    void RegistAsyncSessionKey(wxEvtHandler* handler);
    void UnRegistAsyncSessionKey(wxEvtHandler* handler);
    bool IsRegistered(wxEvtHandler* handler) const;
    /// Queues a copy of `event` on every registered handler.
    void PostAsyncResult(const wxEvent& event);

    /// Whether message history is kept (the user's history switch).
    bool GetEnableHistory() const { return m_enableHistory; }
    void SetEnableHistory(bool enable) { m_enableHistory = enable; }

    /// The user folder the records live in (no trailing separator).
    void SetRecordPath(const wxString& folder);
    const wxString& GetRecordPath() const { return m_folder; }
    /// Opens the store of the record path again; false when it cannot be had
    /// (its fault says why).
    bool ReSetRecordConn();
    bool IsOpen() const { return m_db != nullptr; }
    /// Why records are not taken now (NoFault once a write holds again). Set
    /// by a failed open or write and kept until Recover or a reopen clears
    /// it: while it lasts nothing is written, so that nothing after a lost
    /// line is stored (and then never acknowledged, or handed over twice)
    /// and no room's mark passes a lost line.
    StoreFault Fault() const { return m_fault; }
    /// `watcher` runs on the GUI thread each time the fault changes, until
    /// UnwatchFault(owner).
    void WatchFault(const void* owner, std::function<void(StoreFault)> watcher);
    void UnwatchFault(const void* owner);
    /// After a fault: opens the store again and writes a probe to the disk;
    /// clears the fault when that holds. Whether records are taken now.
    bool Recover();

    /// Stores a record (nothing while history is off); its id, or 0. Records
    /// added while the GUI thread works through a batch of messages share one
    /// transaction, committed once the thread's queued work is done.
    int64_t AddRecord(const MessageRecord& record);
    /// Commits the records added so far (done by itself after each batch).
    void CommitBatch();
    /// Runs `stored` with whether the records added so far are on the disk:
    /// after the batch's commit, with false when it failed; at once when no
    /// batch is open (false while the store is not open or faulty).
    void AfterCommit(std::function<void(bool stored)> stored);
    /// The conversations a commit stored records of, each with the kind of
    /// its last record, in the order of their last records (the newest last).
    using StoredPeers = std::vector<std::pair<wxString, int>>;
    /// Notes in `peers` a record of `peer` stored after those noted.
    static void NoteStoredPeer(StoredPeers& peers, const wxString& peer, int kind);
    /// `watcher` runs on the GUI thread after each commit that stored
    /// records (at once for a record stored outside a batch), until
    /// UnwatchCommits(owner): what a window shows follows the records.
    void WatchCommits(const void* owner, std::function<void(const StoredPeers&)> watcher);
    void UnwatchCommits(const void* owner);
    /// Notes a received message's key (see the deliveries table); false
    /// when it was noted before.
    bool NoteDelivery(uint64_t key);
    /// Forgets a noted key (its message could not be stored after all).
    void ForgetDelivery(uint64_t key);
    /// How far a group chat's lines are stored (see the rooms table).
    RoomMark LoadRoomMark(const wxString& room) const;
    /// Every line the room's archive holds up to `archiveId` is stored.
    bool SetRoomArchiveMark(const wxString& room, const wxString& archiveId);
    /// A line the server stamped `stamp` (ISO UTC, its clock) is stored; an earlier stamp changes nothing.
    bool SetRoomServerTime(const wxString& room, const wxString& stamp);
    /// The user entered or left the room of their own will.
    bool SetRoomJoined(const wxString& room, bool joined);
    /// The rooms the user is in, to enter again at the next sign-in.
    std::vector<wxString> LoadJoinedRooms() const;
    /// Marks every record of `peer` read.
    bool MarkRead(const wxString& peer);
    /// Marks read the records of `peer` with the given ids (the lines a
    /// window holds or has shown); false when nothing could be written.
    bool MarkRead(const wxString& peer, const std::vector<int64_t>& ids);
    /// MarkRead for a conversation's window: the records of requests among
    /// them stay unread (answering a request reads it, showing it does not).
    bool MarkLinesRead(const wxString& peer, const std::vector<int64_t>& ids);
    /// Marks the record `id` of `peer` unread again (what it asked for waits again).
    bool MarkUnread(const wxString& peer, int64_t id);
    int CountUnread(const wxString& peer) const;
    /// Unread records of one-to-one chats and rooms, all conversations together.
    int CountUnreadConversationLines() const;
    /// Unread records of every kind: what the unread counter shows.
    int CountUnreadRecords() const;
    /// Unread records of `kind` (a MessageRecordKind).
    int CountUnreadOfKind(int kind) const;
    /// The id of an unread record of `peer` and `kind` with this body and
    /// extension (the same request again); 0 when none waits.
    int64_t FindUnread(const wxString& peer, int kind, const wxString& body, const wxString& extension) const;
    /// The oldest `limit` unread records of the given kinds, oldest first:
    /// what waited beyond the windows, in the order it came.
    std::vector<MessageRecord> LoadOldestUnread(const std::vector<int>& kinds, int limit) const;
    /// The newest `limit` unread records of `peer`, oldest first.
    std::vector<MessageRecord> LoadUnreadRecords(const wxString& peer, int limit) const;
    /// The last `limit` records of `peer`, oldest first.
    std::vector<MessageRecord> LoadRecords(const wxString& peer, int limit) const;
    /// Up to `limit` records of `peer` with ids below `beforeId`, oldest
    /// first: the page before a window's oldest record.
    std::vector<MessageRecord> LoadRecordsBefore(const wxString& peer, int64_t beforeId, int limit) const;
    /// Up to `limit` records of `peer` with ids above `afterId` (0: from the
    /// first), oldest first: the page after a window's newest record.
    std::vector<MessageRecord> LoadRecordsAfter(const wxString& peer, int64_t afterId, int limit) const;
    /// Up to `limit` records of `peer` from the `first`th on (0: its first
    /// record), oldest first: a page anywhere in a conversation.
    std::vector<MessageRecord> LoadRecordsFrom(const wxString& peer, int64_t first, int limit) const;
    /// Up to `limit` rows of `peer`'s records from the `first`th on, oldest
    /// first, each body read to its first `rowChars` characters (RecordRow).
    std::vector<RecordRow> LoadRowsFrom(const wxString& peer, int64_t first, int limit, size_t rowChars) const;
    /// The record `id` whole; nothing when it is not stored.
    std::optional<MessageRecord> LoadRecord(int64_t id) const;
    /// The same over the connection `db` (a reader's own).
    static std::optional<MessageRecord> LoadRecord(sqlite3* db, int64_t id);
    /// The store's file while it is open (empty otherwise), for readers with
    /// connections of their own; what was added so far is committed first,
    /// or they would not see it.
    wxString CommittedStoreFile();
    /// The number of records of `peer`; of those with ids below `beforeId`.
    int64_t CountRecords(const wxString& peer) const;
    int64_t CountRecordsBefore(const wxString& peer, int64_t beforeId) const;
    /// The id of the newest record of `peer`; 0 when it has none.
    int64_t NewestRecordId(const wxString& peer) const;
    /// The peers of the latest conversations of `kind`, newest first.
    std::vector<wxString> LoadRecentPeers(int kind, int limit) const;
    /// The peers with records of any kind but `kind`, newest first.
    std::vector<wxString> LoadRecentPeersExcept(int kind, int limit) const;
    /// The peers with records of any kind (every conversation), newest first.
    std::vector<wxString> LoadRecentConversations(int limit) const;
    /// Records whose text contains `text` (any peer), newest first.
    std::vector<MessageRecord> SearchRecords(const wxString& text, int limit) const;
    /// The same as rows, each body read to its first `rowChars` characters.
    std::vector<RecordRow> SearchRows(const wxString& text, int limit, size_t rowChars) const;

    /// The latest unread record of each conversation of `kind` (a
    /// MessageRecordKind), oldest conversation first.
    std::vector<MessageRecord> LoadDistinctUnread(int kind) const;
    using RecordsCallback = std::function<void(std::vector<MessageRecord>)>;
    /// LoadDistinctUnread on a worker thread with a connection of its own;
    /// `done` runs on the GUI thread while `owner` is registered (see
    /// RegistAsyncSessionKey), else never.
    void SearchDistinctUnreadAsync(wxEvtHandler* owner, int kind, RecordsCallback done);
    /// Waits for the searches' worker threads ("unread-search") to end. The
    /// shut-down chain calls it while wx runs: a worker still busy after wx
    /// had ended would post its answer to an application that is gone.
    void WaitForSearches();
    /// Deletes the records `remote` (a bare JID) wrote in the room `roomId`,
    /// known by the real address the room gave for their writer (a record's
    /// `senderJid`); the number deleted.
    int DeleteRoomRecordsOf(const wxString& roomId, const wxString& remote);

    // Sent SMS (SmsRecords.cpp).
    /// Stores a sent SMS (kind RECORD_SMS) under the cookie of its send
    /// request, its delivery state unknown. The record's id, 0 on failure.
    int64_t AddSmsRecord(const MessageRecord& record, const wxString& cookie);
    /// Sets the state of the condition's records whose state is still
    /// unknown; the number of records changed.
    int UpdateSmsRecords(const DaxSMSSearchCondition& condition);
    /// The delivery state of an SMS record; -1 when it has none.
    int GetSmsState(int64_t recordId) const;

    // Received files (FileComeRecords.cpp).
    /// Stores a received-file record, replacing the one of its owner and stream.
    bool SaveRecordA(int key, const FileComeRecord& record);
    /// The records the condition names, at once.
    std::vector<FileComeRecord> SearchFileCome(const DaxFileComeSearchCondition& condition) const;
    using FileRecordsCallback = std::function<void(std::vector<FileComeRecord>)>;
    /// The same, delivered on the GUI thread later while `owner` is registered, else never.
    void SearchFileComeAsync(wxEvtHandler* owner, const DaxFileComeSearchCondition& condition,
                             FileRecordsCallback done);
    /// Runs a deleting condition; the number of records removed.
    int Execute(const DaxFileComeSearchCondition& condition);

private:
    /// Marks read the records `ids` of `peer` by `sql` (peer and id bound).
    bool MarkRead(const wxString& peer, const std::vector<int64_t>& ids, const char* sql);
    DaxRecordManager();
    void CloseConn();
    bool SetRoomMark(const wxString& room, const char* upsert, const wxString& value);
    /// Opens the batch transaction unless one is open.
    void BeginBatch();
    std::vector<MessageRecord> Query(const char* sql, const wxString& arg, int limit) const;
    /// Rows (RecordRow) of the records `where` picks, `order`ed, past `offset`.
    std::vector<RecordRow> QueryRows(const char* where, const wxString& arg, const char* order, int limit,
                                     int64_t offset, size_t rowChars) const;

    std::vector<wxEvtHandler*> m_handlers;
    std::vector<std::thread> m_workers;  // joined when the store goes
    bool m_enableHistory = true;
    wxString m_folder;
    sqlite3* m_db = nullptr;
    std::unique_ptr<talvix::SqliteStmtCache> m_statements;  // the insert made per message
    bool m_inBatch = false;  // a transaction is open and its commit queued
    bool m_batchFailed = false;  // a write of the open batch failed: it is rolled back, not committed
    std::vector<std::function<void(bool)>> m_afterCommit;  // waiting for the open batch's commit
    StoreFault m_fault = StoreFault::NoFault;
    std::vector<std::pair<wxString, RoomMark>> m_carriedRooms;  // read before a reopen after a fault
    std::vector<std::pair<const void*, std::function<void(StoreFault)>>> m_faultWatchers;
    /// Whether records may be written now.
    bool Writable() const { return m_db && m_fault == StoreFault::NoFault && !m_batchFailed; }
    /// A write of the batch failed with `rc`: the batch is lost, the store faulty.
    void FailWrite(int rc);
    void SetFault(StoreFault fault);
    /// Opens the store of the record path and writes a probe; why it cannot be had.
    StoreFault OpenStore();
    std::vector<std::pair<const void*, std::function<void(const StoredPeers&)>>> m_commitWatchers;
    StoredPeers m_batchPeers;  // of the records in the open batch, while watched
    /// Tells the watchers of the records stored for `peers`.
    void TellWatchers(const StoredPeers& peers);
    std::unique_ptr<RecordCheckpointer> m_checkpointer;  // while m_db is open
    uint64_t m_deliveriesNoted = 0;  // since the store opened: every kDeliveriesPerPrune, a prune
};
