#pragma once
// The list of backup servers the reconnect logic rotates through.
#include <vector>

#include <wx/string.h>

#include "BackupServerItem.h"

/// Backup servers in list order; each is handed out once by GetNextBackup
/// until RestoreUnsedServer makes them all available again. GUI thread only.
class BackUpServerManager {
public:
    static BackUpServerManager* GetInstance();

    /// Parses "ip:port;ip:port" and appends the servers. The whole text is
    /// refused (false, list unchanged) when any entry is not an IPv4 address
    /// or host name with a port from 1 to 65535; empty entries are skipped.
    bool AddBackupServerFromString(const wxString& list);
    /// Parses without touching the list; false on the first bad entry.
    static bool ParseServerList(const wxString& list, std::vector<BackupServerItem>* out);

    void Clear();
    /// Number of servers not yet handed out.
    int GetCount() const;
    /// The next server not yet handed out (marking it used); an empty item when none is left.
    BackupServerItem GetNextBackup();
    /// Makes every server available again.
    void RestoreUnsedServer();

private:
    BackUpServerManager() = default;

    struct Entry {
        BackupServerItem item;
        bool used = false;
    };
    std::vector<Entry> m_servers;
};
