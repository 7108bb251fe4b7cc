/*
 * Builds a forum section's address from the configured "bbs" page and passes it to the desktop
 * browser.
 */
#include "SectionManager.h"

#include "BrowserAddress.h"
#include "ChatHelpers.h"
#include "MyWebManager.h"

SectionManager* SectionManager::GetInstance() {
    static SectionManager instance;
    return &instance;
}

wxString SectionManager::SectionAddress(const wxString& bbs, const wxString& section, const wxString& name) {
    if (bbs.empty()) return wxString();
    // Parameters go before any fragment, each value encoded.
    const int hash = bbs.Find('#');
    // With "page?x=1#top", section "5" and name "News", base is "page?x=1", fragment "#top" and
    // join "&", giving "page?x=1&section=5&name=News#top".
    const wxString base = hash == wxNOT_FOUND ? bbs : bbs.Left(hash);
    const wxString fragment = hash == wxNOT_FOUND ? wxString() : bbs.Mid(hash);
    const wxString join = base.Contains("?") ? "&" : "?";
    return base + join + "section=" + UrlEncode(section) + "&name=" + UrlEncode(name) + fragment;
}

bool SectionManager::OpenSectionFrm(const wxString& section, const wxString& name) {
    const wxString address = SectionAddress(MyWebManager::GetInstance()->GetURL("bbs", "", "", ""), section, name);
    // An empty address stops here, so the browser is never called without a page.
    return !address.empty() && BrowserAddress::OpenInDesktopBrowser(address);
}
