/*
 * Keeps an ordered list of backup servers and hands them out one at a time. Text is parsed and
 * checked as a whole before it reaches the list, so one bad entry adds nothing. GetNextBackup
 * marks entries as used instead of removing them, which lets RestoreUnsedServer offer the same
 * list again from the start.
 */
#include "BackUpServerManager.h"

#include <arpa/inet.h>

#include <wx/tokenzr.h>

#include "CoreLog.h"

namespace {

bool IsHostName(const wxString& host) {
    if (host.empty() || host.length() > 253 || host.StartsWith(".") || host.EndsWith(".")) return false;
    bool allDigitsAndDots = true;
    // Empty tokens are kept so that "a..b" yields an empty label and is refused.
    wxStringTokenizer labels(host, ".", wxTOKEN_RET_EMPTY_ALL);
    while (labels.HasMoreTokens()) {
        const wxString label = labels.GetNextToken();
        if (label.empty() || label.length() > 63 || label.StartsWith("-") || label.EndsWith("-")) return false;
        for (wxUniChar c : label) {
            const bool digit = c >= '0' && c <= '9';
            if (!digit) allDigitsAndDots = false;
            if (!(digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
        }
    }
    if (allDigitsAndDots) {  // looks numeric: must be a real IPv4 address
        in_addr a{};
        return inet_pton(AF_INET, host.utf8_str().data(), &a) == 1;
    }
    return true;
}

bool IsPort(const wxString& port) {
    // Five digits at most, so the number cannot overflow; "70000" then fails the range check.
    if (port.empty() || port.length() > 5) return false;
    for (wxUniChar c : port)
        if (c < '0' || c > '9') return false;
    unsigned long n = 0;
    return port.ToULong(&n) && n >= 1 && n <= 65535;
}

}  // namespace

BackUpServerManager* BackUpServerManager::GetInstance() {
    static BackUpServerManager instance;
    return &instance;
}

// `out` is written only when the whole list is valid, and may be null for a mere check. Blank
// entries are skipped: "a:1;;b:2;" gives two servers, and an empty list is valid.
bool BackUpServerManager::ParseServerList(const wxString& list, std::vector<BackupServerItem>* out) {
    std::vector<BackupServerItem> parsed;
    wxStringTokenizer entries(list, ";", wxTOKEN_RET_EMPTY_ALL);
    while (entries.HasMoreTokens()) {
        const wxString entry = entries.GetNextToken().Strip(wxString::both);
        if (entry.empty()) continue;
        // Splits at the last colon. An IPv6 address leaves colons in the host part, which
        // IsHostName refuses.
        const int colon = entry.Find(':', true);
        if (colon == wxNOT_FOUND) return false;
        const wxString host = entry.Left(colon);
        const wxString port = entry.Mid(colon + 1);
        if (!IsHostName(host) || !IsPort(port)) return false;
        parsed.emplace_back(host, port);
    }
    if (out) *out = std::move(parsed);
    return true;
}

bool BackUpServerManager::AddBackupServerFromString(const wxString& list) {
    std::vector<BackupServerItem> parsed;
    if (!ParseServerList(list, &parsed)) {
        chatkernel::LogWarning("backup server list refused: \"" + list + "\" is not ip:port;ip:port");
        return false;
    }
    // Appends behind the servers already held, without looking for duplicates.
    for (const BackupServerItem& item : parsed) m_servers.push_back(Entry{item, false});
    return true;
}

void BackUpServerManager::Clear() { m_servers.clear(); }

// Counts the servers not yet handed out, so it drops by one with each successful GetNextBackup.
int BackUpServerManager::GetCount() const {
    int n = 0;
    for (const Entry& e : m_servers)
        if (!e.used) ++n;
    return n;
}

BackupServerItem BackUpServerManager::GetNextBackup() {
    for (Entry& e : m_servers)
        if (!e.used) {
            e.used = true;
            return e.item;
        }
    // With none left the answer is a default item; GetCount beforehand tells whether a real one
    // will come.
    return BackupServerItem();
}

void BackUpServerManager::RestoreUnsedServer() {
    for (Entry& e : m_servers) e.used = false;
}
