#pragma once
// One backup server: an address and a port.
#include <wx/string.h>

/// A backup server as the backup list holds it.
class BackupServerItem {
public:
    BackupServerItem() = default;
    BackupServerItem(const wxString& ip, const wxString& port) : m_ip(ip), m_port(port) {}

    wxString GetServerIp() const { return m_ip; }
    wxString GetServerPort() const { return m_port; }
    bool IsOk() const { return !m_ip.empty() && !m_port.empty(); }

private:
    wxString m_ip;
    wxString m_port;
};
