/*
 * Keeps the signed-in user's links in memory and in an ini file, and opens them. IsLinkAddress is
 * the common gate: Load, Save and Open each put an address through it, so an entry edited by hand
 * in the file meets the same rule. Save ends in Load, so the list in memory matches what the file
 * yields.
 */
#include "OuterLinkerManager.h"

#include <sys/stat.h>

#include <memory>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include "DaxJabberJob.h"
#include "DoOpenFile.h"
#include "Journal.h"

OuterLinkerManager* OuterLinkerManager::GetInstance() {
    static OuterLinkerManager instance;
    return &instance;
}

wxString OuterLinkerManager::LinksFile() {
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    return folder.empty() ? wxString() : folder + "/outerlinks.ini";
}

bool OuterLinkerManager::IsLinkAddress(const wxString& address) {
    const wxString lower = address.Lower();
    if (lower.StartsWith("http://") || lower.StartsWith("https://")) {
        const wxURI uri(address);
        return uri.HasServer() && !uri.GetServer().empty() && !address.Contains(" ");
    }
    const wxFileName path(address);
    return !address.empty() && path.IsAbsolute() && (path.FileExists() || wxFileName::DirExists(address));
}

bool OuterLinkerManager::Load() {
    m_links.clear();
    const wxString file = LinksFile();
    if (file.empty()) return false;
    // No file yet means no links yet, which counts as success.
    if (!wxFileName::FileExists(file)) return true;
    wxFileInputStream in(file);
    if (!in.IsOk()) return false;
    wxFileConfig ini(in);
    // Reading stops at the first missing number: of link1 and link3, link1 alone is read.
    for (int n = 1;; ++n) {
        const wxString group = wxString::Format("/link%d", n);
        if (!ini.HasGroup(group)) break;
        OuterLink link{ini.Read(group + "/name"), ini.Read(group + "/address")};
        if (!IsLinkAddress(link.address)) {
            wxLogWarning("outer link %d left out: not a web address or an existing file", n);
            continue;
        }
        if (link.name.empty()) link.name = link.address;
        m_links.push_back(link);
    }
    return true;
}

bool OuterLinkerManager::Save(const std::vector<OuterLink>& links) {
    const wxString file = LinksFile();
    if (file.empty()) return false;
    // Style 0 ties the config to no file; the entries stay in memory until saved to the stream
    // below.
    wxFileConfig ini(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    int n = 0;
    for (const OuterLink& link : links) {
        if (!IsLinkAddress(link.address)) continue;
        // Counts the kept entries: if the second of three is refused, the third becomes link2,
        // leaving no gap to stop Load.
        const wxString group = wxString::Format("/link%d", ++n);
        ini.Write(group + "/name", link.name);
        ini.Write(group + "/address", link.address);
    }
    const wxString tmp = file + ".tmp";
    {
        // The block closes the stream before the rename, which replaces the old file in one step.
        wxFileOutputStream out(tmp);
        if (!out.IsOk() || !ini.Save(out)) return false;
    }
    chmod(tmp.fn_str(), 0600);
    if (!wxRenameFile(tmp, file, true)) return false;
    return Load();
}

bool OuterLinkerManager::Open(const OuterLink& link, wxWindow* parent) const {
    if (!IsLinkAddress(link.address)) return false;
    if (m_opener) return m_opener(link.address, parent);
    const wxString lower = link.address.Lower();
    if (lower.StartsWith("http://") || lower.StartsWith("https://")) return wxLaunchDefaultBrowser(link.address);
    // The result true says that the path was handed over, not that it opened.
    DoOpenFile(link.address, parent);
    return true;
}

void OuterLinkerManager::Release() {
    talvix::JournalNote("OuterLinkerManager::Release");
    m_links.clear();
}
