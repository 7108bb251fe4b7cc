/*
 * Steps through the lines of a tips file in either direction, wrapping at the ends, and returns
 * the next line that is a tip. Find does the walking for both GetTip and GetPreTip and stores the
 * new position in the base class; IsTip chooses the lines and ShowText prepares the text.
 */
#include "QFileTipProvider.h"

#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

QFileTipProvider::QFileTipProvider(const wxString& fileName, unsigned int currentTip)
    : DaxTipProvider(currentTip) {
    // Tips files are UTF-8 whatever the process locale says.
    wxLogNull quiet;
    // If the file is missing or cannot be opened, m_textfile stays closed and Find returns its
    // apology text.
    if (wxFileName::FileExists(fileName)) m_textfile.Open(fileName, wxConvAuto());
}

QFileTipProvider::~QFileTipProvider() {
    if (m_textfile.IsOpened()) m_textfile.Close();
}

bool QFileTipProvider::IsTip(const wxString& line) {
    if (line.StartsWith("#")) return false;
    wxString trimmed = line;
    return !trimmed.Trim(true).empty();
}

wxString QFileTipProvider::ShowText(const wxString& line) {
    wxString tip = line;
    tip.Trim(true);
    wxString rest;
    if (tip.StartsWith("_(\"", &rest)) {
        // Searches from the end, so inner quotes are kept: _("Say \"hi\"") is cut at the closing
        // quote and unescaped to Say "hi".
        const int quote = rest.Find('"', true);
        tip = quote == wxNOT_FOUND ? wxString() : rest.Left(static_cast<size_t>(quote));
        tip.Replace("\\\"", "\"");
        tip = wxGetTranslation(tip);
    }
    return tip;
}

wxString QFileTipProvider::Find(bool forward) {
    const size_t count = m_textfile.IsOpened() ? m_textfile.GetLineCount() : 0;
    if (count == 0) return _("Tips not available, sorry!");
    size_t index = GetCurrentTip();
    wxString line;
    // A remembered position may lie beyond a file that has since become shorter; the forward walk
    // wraps it to 0 instead.
    if (!forward && index > count) index = count;
    // At most one round of the file, so the loop ends even when no line is a tip.
    for (size_t i = 0; i < count; ++i) {
        if (forward) {
            if (index >= count) index = 0;
            line = PreprocessTip(m_textfile.GetLine(index++));
        } else {
            index = index == 0 ? count - 1 : index - 1;
            line = PreprocessTip(m_textfile.GetLine(index == 0 ? count - 1 : index - 1));
        }
        if (IsTip(line)) break;
    }
    SetCurrentTip(index);
    if (!IsTip(line)) {
        // A file of comments and blank lines only: the last line looked at.
        return line.StartsWith("#") ? line : wxString();
    }
    return ShowText(line);
}

wxString QFileTipProvider::GetTip() {
    return Find(true);
}

wxString QFileTipProvider::GetPreTip() {
    return Find(false);
}
