#pragma once
// Tips read from a UTF-8 text file, one a line, forwards and backwards.
#include <wx/textfile.h>

#include "DaxTipProvider.h"

/// Lines starting with "#" and blank lines are skipped but keep their
/// numbers; a line _("...") is translated through the catalogue.
class QFileTipProvider : public DaxTipProvider {
public:
    QFileTipProvider(const wxString& fileName, unsigned int currentTip);
    ~QFileTipProvider() override;

    wxString GetTip() override;
    wxString GetPreTip() override;

    /// The text shown for a line: without trailing white space, a _("...")
    /// line unwrapped, unescaped and translated.
    static wxString ShowText(const wxString& line);
    /// Whether a line is a tip (not a comment, not blank).
    static bool IsTip(const wxString& line);

private:
    wxString Find(bool forward);

    wxTextFile m_textfile;
};
