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

}  // namespace talvix::test::quit
