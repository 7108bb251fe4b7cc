/*
 * Takes the browser's title, address and navigation reports for one notebook page. The title goes
 * to the tab at once and the address to the work panel; the navigation flags are only stored, for
 * the panel to read when idle.
 */
#include "DaxMainWorkBrowserPanel.h"

#include <wx/dcmemory.h>

#include "DaxMainWorkPanel.h"
#include "QAuiNoteBook.h"
#include "TextEllipsis.h"
#include "WebpaneEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxMainWorkBrowserPanel, wxScrolledWindow);

DaxMainWorkBrowserPanel::DaxMainWorkBrowserPanel(wxWindow* notebook)
    : wxScrolledWindow(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxBORDER_NONE | wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL, "panel") {
    Bind(wxEVT_WEBPANE_TITLE, &DaxMainWorkBrowserPanel::OnTitle, this);
    Bind(wxEVT_WEBPANE_ADDRESS, &DaxMainWorkBrowserPanel::OnAddress, this);
    Bind(wxEVT_WEBPANE_NAVSTATE, &DaxMainWorkBrowserPanel::OnNavigationState, this);
}

void DaxMainWorkBrowserPanel::OnTitle(wxCommandEvent& event) {
    QAuiNoteBook* book = DaxMainWorkPanel::GetWorkNotebook();
    if (!book) return;
    const int index = book->GetPageIndex(this);
    // A title that arrives before the page has been added to the notebook has no tab to go to and
    // is dropped.
    if (index == wxNOT_FOUND) return;
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(book->GetFont());
    const wxString text = talvix::controls::CutTitleAtWidth(
        event.GetString(), kTitleWidth, [&](const wxString& t) { return dc.GetTextExtent(t).x; });
    book->SetPageText(index, text);
}

void DaxMainWorkBrowserPanel::OnAddress(wxCommandEvent& event) {
    m_url = event.GetString();
    // The notebook lies between this page and the work panel, so the search climbs the parents.
    for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
        if (auto* panel = dynamic_cast<DaxMainWorkPanel*>(w)) {
            panel->ShowPageAddress(this);
            return;
        }
    }
}

void DaxMainWorkBrowserPanel::OnNavigationState(wxCommandEvent& event) {
    m_canGoBack = event.GetInt() != 0;
    m_canGoForward = event.GetExtraLong() != 0;
}
