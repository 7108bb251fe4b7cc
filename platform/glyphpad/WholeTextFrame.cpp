/*
 * Cuts a text once into rows, kept as offsets into it, and shows them in a list that asks for a
 * row's text only when it draws that row. The frame owns the text and the offsets; the list holds
 * just a reference to the frame and fetches through GetRowText, which cuts the row out and shapes
 * it anew each time. The split has to come before the list gets its item count. Copying takes the
 * whole text, not the selected row.
 */
#include "WholeTextFrame.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/vlbox.h>

#include "PeerTextBounds.h"

namespace {

/// The rows of a WholeTextFrame, each measured and drawn only when in view.
class RowList : public wxVListBox {
public:
    RowList(wxWindow* parent, const WholeTextFrame& frame) : wxVListBox(parent, wxID_ANY), m_frame(frame) {
        // The 2 extra pixels go one above the text, by OnDrawItem's offset of 1, and one below.
        m_rowHeight = GetCharHeight() + 2;
    }

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
        dc.SetFont(GetFont());
        dc.SetTextForeground(IsSelected(n) ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                           : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        dc.DrawText(m_frame.GetRowText(n), rect.x + 4, rect.y + 1);
    }
    wxCoord OnMeasureItem(size_t) const override { return m_rowHeight; }

    const WholeTextFrame& m_frame;
    wxCoord m_rowHeight = 0;
};

}  // namespace

WholeTextFrame* WholeTextFrame::Open(wxWindow* parent, const wxString& title, const wxString& text) {
    auto* frame = new WholeTextFrame(parent, title, text);
    frame->Show();
    return frame;
}

WholeTextFrame::WholeTextFrame(wxWindow* parent, const wxString& title, const wxString& text)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(720, 480),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      m_text(text) {
    SplitRows();
    auto* list = new RowList(this, *this);
    m_list = list;
    m_list->SetItemCount(m_rows.size());
    auto* copy = new wxButton(this, wxID_COPY);
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); });
    auto* close = new wxButton(this, wxID_CLOSE);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(copy, 0, wxALL, 4);
    buttons->Add(close, 0, wxALL, 4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
    SetMinSize(wxSize(320, 200));
}

void WholeTextFrame::SplitRows() {
    const size_t length = m_text.length();
    size_t start = 0;
    size_t at = 0;
    for (wxString::const_iterator c = m_text.begin(); c != m_text.end(); ++c, ++at) {
        if (glyphpad::IsLineEnd(*c)) {
            // A carriage return and line feed end one row.
            if (*c == '\n' && at > 0 && m_text[at - 1] == '\r' && start == at) {
                // For a, CR, LF, b the CR has closed row (0, 1) and set start to 2, so the LF only
                // moves start to 3 and adds no empty row.
                start = at + 1;
                continue;
            }
            m_rows.emplace_back(start, at - start);
            start = at + 1;
        } else if (at - start == kRowChars) {
            // The current character opens the next row: 200 characters without a line end give (0,
            // 90), (90, 90) and, after the loop, (180, 20).
            m_rows.emplace_back(start, at - start);
            start = at;
        }
    }
    // An empty text still gets one empty row; a text that ends in a line end gets no extra one.
    if (start < length || m_rows.empty()) m_rows.emplace_back(start, length - start);
}

wxString WholeTextFrame::GetRowText(size_t row) const {
    if (row >= m_rows.size()) return wxString();
    return glyphpad::ShapeableText(m_text.substr(m_rows[row].first, m_rows[row].second));
}

void WholeTextFrame::OnCopy() {
    wxClipboardLocker locker;
    if (!locker) return;
    // What another window takes from the clipboard is laid out there: it
    // gets the text as the admission keeps it, as this window shows it.
    wxTheClipboard->SetData(new wxTextDataObject(glyphpad::ShapeableText(m_text)));
}
