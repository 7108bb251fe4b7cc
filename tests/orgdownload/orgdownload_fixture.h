#pragma once
// Shared pieces of the organisation-download tests.
#include <sqlite3.h>

#include <string>

#include <wx/filename.h>
#include <wx/string.h>

#include "DaxJabberEventCenter.h"
#include "OrgCacheEvents.h"
#include "OrgDownload.h"
#include "event_pump.h"

namespace talvix::test {

/// Counts jabEVT_JABBER_OFFLINEORG_COME as the main client receives it.
class OfflineOrgListener : public wxEvtHandler {
public:
    OfflineOrgListener() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_OFFLINEORG_COME, "test", "offlineorg");
        Bind(jabEVT_JABBER_OFFLINEORG_COME, [this](JabberEvent&) { ++events; });
    }
    ~OfflineOrgListener() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int events = 0;
};

/// Waits until no download thread runs (the GUI thread keeps pumping).
inline bool WaitForDownloadEnd(int timeoutMs = 60000) {
    return PumpUntil([] { return !OrgDownload::GetInstance()->IsRunning(); }, timeoutMs);
}

/// A read connection to a User.db, as another program would open it.
class RawDb {
public:
    explicit RawDb(const wxString& path) {
        if (sqlite3_open_v2(path.utf8_str().data(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    bool IsOk() const { return m_db != nullptr; }

    /// The first column of the first row of `sql` with one text parameter; "<none>" without a row, "<null>" for NULL.
    std::string One(const std::string& sql, const std::string& param = std::string()) const {
        sqlite3_stmt* st = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "<error>";
        if (sqlite3_bind_parameter_count(st) > 0) sqlite3_bind_text(st, 1, param.c_str(), -1, SQLITE_TRANSIENT);
        std::string out = "<none>";
        if (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "<null>";
        }
        sqlite3_finalize(st);
        return out;
    }
    int Count(const std::string& table) const { return std::stoi(One("SELECT COUNT(*) FROM " + table + ";")); }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace talvix::test
