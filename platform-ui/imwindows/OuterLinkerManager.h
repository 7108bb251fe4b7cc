#pragma once
// The outer links (links to outside programs, pages and files) of the IM windows.
#include <functional>
#include <vector>

#include <wx/string.h>

class wxWindow;

/// One outer link: what the user sees and what it opens.
struct OuterLink {
    wxString name;
    wxString address;  ///< an http(s) address or the absolute path of a file or folder
};

/// The user's outer links, kept in "outerlinks.ini" of the user folder
/// ([link1] name=..., address=..., in order). Loaded at sign-in and when the
/// settings open; released at shut-down. Links open through the desktop
/// (the default browser, or the default application of a file): never as a
/// command line.
class OuterLinkerManager {
public:
    /// Opens an address; the desktop by default (tests record instead).
    using Opener = std::function<bool(const wxString& address, wxWindow* parent)>;

    static OuterLinkerManager* GetInstance();
    /// Reads the links of the signed-in user; entries that are not links
    /// (see IsLinkAddress) are left out. False when there is no user folder.
    bool Load();
    /// Replaces the links and writes them (0600); false when not written.
    bool Save(const std::vector<OuterLink>& links);
    const std::vector<OuterLink>& GetLinks() const { return m_links; }
    /// Opens `link` through the desktop; false for an address that is not a link.
    bool Open(const OuterLink& link, wxWindow* parent) const;
    /// Forgets the links.
    void Release();

    /// An http(s) address with a host, or the absolute path of an existing file or folder.
    static bool IsLinkAddress(const wxString& address);
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    /// The file of the signed-in user's links (empty before sign-in).
    static wxString LinksFile();

private:
    OuterLinkerManager() = default;
    std::vector<OuterLink> m_links;
    Opener m_opener;
};
