#pragma once
// A window that shows a long text whole and lays out only the rows in view.
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/string.h>

class wxVListBox;

/// Opened by the "N more lines" link under a cut text (PeerTextBounds.h):
/// the text is cut into rows at its line ends and at every kRowChars
/// characters, and only the rows in view are measured and drawn, each with
/// its long clusters folded; scrolling and resizing cost what is in view.
class WholeTextFrame : public wxFrame {
public:
    static constexpr size_t kRowChars = 90;

    /// A new window over `text`, shown; it frees itself when closed.
    static WholeTextFrame* Open(wxWindow* parent, const wxString& title, const wxString& text);

    size_t GetRowCount() const { return m_rows.size(); }
    /// Row `row` as it is drawn.
    wxString GetRowText(size_t row) const;

private:
    WholeTextFrame(wxWindow* parent, const wxString& title, const wxString& text);
    void SplitRows();
    void OnCopy();

    wxString m_text;
    std::vector<std::pair<size_t, size_t>> m_rows;  // start and length in m_text
    wxVListBox* m_list = nullptr;
};
