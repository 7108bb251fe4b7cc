// Sent SMS records and their delivery states.
#include "DaxRecordManager.h"

#include <sqlite3.h>

#include "DaxSMSSearchCondition.h"
#include "SqliteStmt.h"

using Stmt = talvix::SqliteStmt;

// The message goes in first, since its new id is the key of the state row, which starts as
// SMS_STATE_UNKNOWN. Without a cookie nothing is stored, as no later report could be matched to
// it.
int64_t DaxRecordManager::AddSmsRecord(const MessageRecord& record, const wxString& cookie) {
    if (cookie.empty()) return 0;
    MessageRecord sms = record;
    sms.kind = RECORD_SMS;
    const int64_t id = AddRecord(sms);
    if (!id) return 0;
    Stmt s(m_db, "INSERT OR REPLACE INTO sms_states(record_id, cookie, state) VALUES(?, ?, ?)");
    if (!s) return 0;
    s.Bind(1, id);
    s.Bind(2, cookie);
    s.Bind(3, static_cast<int64_t>(SMS_STATE_UNKNOWN));
    return s.Step() == SQLITE_DONE ? id : 0;
}

int DaxRecordManager::UpdateSmsRecords(const DaxSMSSearchCondition& condition) {
    if (!m_db || condition.GetCookie().empty() || condition.GetNewState() == SMS_STATE_UNKNOWN) return 0;
    // Only rows still unknown are changed, so the first state reported for a cookie stays and a
    // repeated report gives 0.
    Stmt s(m_db, "UPDATE sms_states SET state = ? WHERE cookie = ? AND state = ?");
    if (!s) return 0;
    s.Bind(1, static_cast<int64_t>(condition.GetNewState()));
    s.Bind(2, condition.GetCookie());
    s.Bind(3, static_cast<int64_t>(SMS_STATE_UNKNOWN));
    return s.Step() == SQLITE_DONE ? sqlite3_changes(m_db) : 0;
}

// The result -1 covers both a record without a state row and a store that is closed or cannot be
// queried.
int DaxRecordManager::GetSmsState(int64_t recordId) const {
    if (!m_db) return -1;
    Stmt s(m_db, "SELECT state FROM sms_states WHERE record_id = ?");
    if (!s) return -1;
    s.Bind(1, recordId);
    return s.Step() == SQLITE_ROW ? static_cast<int>(s.Int(0)) : -1;
}
