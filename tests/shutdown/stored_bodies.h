#pragma once
// What a client process has stored of what colleagues sent, read from its
// message records beside it.
#include <set>
#include <string>

#include <sqlite3.h>

#include <wx/arrstr.h>
#include <wx/dir.h>

namespace talvix::test::quit {

/// The bodies of every stored incoming message record under `home`.
inline std::multiset<std::string> StoredBodies(const std::string& home) {
    std::multiset<std::string> bodies;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT body FROM records WHERE outgoing = 0", -1, &query, nullptr) ==
                SQLITE_OK) {
                while (sqlite3_step(query) == SQLITE_ROW) {
                    const unsigned char* body = sqlite3_column_text(query, 0);
                    if (body) bodies.insert(reinterpret_cast<const char*>(body));
                }
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return bodies;
}

/// The records of bob's requests of `type` in the stores under `home`, and how many are unread.
struct Kept {
    int records = 0;
    int unread = 0;
};
inline Kept RequestsOf(const std::string& home, const std::string& type) {
    Kept kept;
    wxArrayString stores;
    wxDir::GetAllFiles(home, &stores, "Msg.db");
    for (const wxString& path : stores) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 1000);
            sqlite3_stmt* query = nullptr;
            // Kind 5: a request.
            if (sqlite3_prepare_v2(db,
                                   "SELECT count(*), coalesce(sum(unread <> 0), 0) FROM records WHERE kind = 5 AND "
                                   "peer = 'bob@localhost' AND instr(extension, ?) > 0",
                                   -1, &query, nullptr) == SQLITE_OK) {
                const std::string marker = "type=\"" + type + "\"";
                sqlite3_bind_text(query, 1, marker.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(query) == SQLITE_ROW) {
                    kept.records += sqlite3_column_int(query, 0);
                    kept.unread += sqlite3_column_int(query, 1);
                }
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    }
    return kept;
}

}  // namespace talvix::test::quit
