/*
 * Shows a bounded part of a text in a read-only control and keeps the full text only when
 * something was left out. SetText drives it all: it cuts the text, fills the control and shows or
 * hides the link. A non-empty m_whole is the mark of a cut text, which IsCut and OpenWholeText
 * both rely on.
 */
#include "BoundedTextView.h"

#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "ShownLine.h"
#include "WholeTextFrame.h"

BoundedTextView::BoundedTextView(wxWindow* parent, const glyphpad::ShownTextLimits& limits)
    : wxPanel(parent, wxID_ANY), m_limits(limits) {
    m_shown = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
    // The label is a blank because the control wants a label or a URL; SetText puts in the real
    // one.
    m_more = new wxHyperlinkCtrl(this, wxID_ANY, " ", wxString());
    m_more->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OpenWholeText(); });
    m_more->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_shown, 1, wxEXPAND);
    sizer->Add(m_more, 0, wxALL, 2);
    SetSizer(sizer);
}

void BoundedTextView::SetText(const wxString& text, const wxString& title) {
    const glyphpad::ShownText shown = glyphpad::BoundShownText(text, m_limits);
    // Runs are broken only in the shown copy; m_whole keeps the text as it came.
    m_shown->ChangeValue(glyphpad::BreakLongRuns(shown.text, kRunChars));
    m_title = title;
    m_whole = shown.IsCut() ? text : wxString();
    // The link's label changes with the text: the pane is laid out again (two children).
    if (shown.IsCut()) m_more->SetLabel(glyphpad::MoreLabel(shown));
    m_more->Show(shown.IsCut());
    Layout();
}

wxString BoundedTextView::GetShownText() const {
    return m_shown->GetValue();
}

WholeTextFrame* BoundedTextView::OpenWholeText() {
    if (m_whole.empty()) return nullptr;
    return WholeTextFrame::Open(wxGetTopLevelParent(this), m_title, m_whole);
}
