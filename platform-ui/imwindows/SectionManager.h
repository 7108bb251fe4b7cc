#pragma once
// Forum sections that pages ask the client to open.
#include <wx/string.h>

/// Opens a forum section: the deployment's "bbs" page with the section's id
/// and name, in the desktop's browser.
class SectionManager {
public:
    static SectionManager* GetInstance();
    /// The address opened for a section; empty without a "bbs" page.
    static wxString SectionAddress(const wxString& bbs, const wxString& section, const wxString& name);
    /// False when the deployment has no forum page or nothing could open it.
    bool OpenSectionFrm(const wxString& section, const wxString& name);

private:
    SectionManager() = default;
};
