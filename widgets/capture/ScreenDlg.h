#pragma once
// The screen-capture dialog: freezes the display, lets the user pick and
// annotate a rectangle, and copies it to the clipboard or saves it.
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include "ScreenGeometry.h"
#include "Shape.h"

class ScreenTipPanel;
class ScreenToolbarPanel;
class wxMenu;
class wxTextCtrl;

/// Full-screen modal dialog over a snapshot of the display. ShowModal gives
/// wxID_OK only when the picked area is on the clipboard; without a snapshot
/// it ends at once with wxID_CANCEL.
class ScreenDlg : public wxDialog {
public:
    explicit ScreenDlg(wxWindow* parent);
    ~ScreenDlg() override;

    int ShowModal() override;
    /// Stays enabled while its own message boxes and file dialog are up.
    bool Enable(bool enable = true) override;

    // ---- selection, drawing and ending
    void Draw(wxDC* dc, int withFrame);
    void DrawDragScreen(wxDC& dc, wxRect rect);
    screencapture::frame_border HitTestSelectRect(const wxPoint& point) const;
    void SetCurCursor(screencapture::frame_border border);
    /// The magnifier's picture: `source` pixels round `centre`, black off the
    /// snapshot, the centre inverted and marked, scaled to `target`.
    wxBitmap GetSubMaxImage(const wxPoint& centre, const wxSize& source, const wxSize& target);
    /// The pixel of `dc` at `point`; black when it cannot be read.
    wxColour GetBkColour(wxDC& dc, wxPoint& point);
    void MoveScreenTip(wxPoint& cursor);
    void OnMotion(wxMouseEvent& event);
    void ClearSelect();
    /// The selection (clipped to the snapshot) with the shapes drawn in; the
    /// null bitmap when nothing of it lies on the snapshot.
    wxBitmap GetSelectBitamp();
    void Cancel();
    void Complete();
    /// False when the clipboard could not be opened (nothing was copied).
    bool CopyBitmap2Clipboard(const wxBitmap& bitmap);

    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftDClick(wxMouseEvent& event);
    virtual void OnRightUp(wxMouseEvent& event);
    virtual void OnEscExit(wxCommandEvent& event);
    virtual void OnChar(wxKeyEvent& event);
    virtual void OnKeyDown(wxKeyEvent& event);

    // ---- annotations
    void SetCurrentShape(int kind);
    void SetCurrentColor(const wxColour& colour);
    void SetCurrentFontSize(int points);
    void UnDoShape();
    void RemoveAllShapes();
    void DrawShape(wxDC* dc, Shape* shape);
    void DoTextShapeEvent(Shape* shape, int event, void* point);
    /// Asks for a file (the "SAVE_BITMAP" folder) and saves the picture there.
    void SavePics();
    /// Saves the picture as `path`, the file dialog's answer: asks before
    /// replacing a file, writes nothing for an unknown picture type, tells a
    /// failed save; a complete save ends the capture. False when nothing was saved.
    bool SavePicsAs(const wxString& path);

    /// The context menu for a right release whose hit test gave `border`.
    std::unique_ptr<wxMenu> BuildContextMenu(screencapture::frame_border border) const;

    // ---- state, for the tool bar, the shell and the tests
    wxRect GetSelectRect() const { return screencapture::RectFromCorners(m_first, m_second); }
    bool IsSelected() const { return m_selected; }
    bool IsDragging() const { return m_dragging; }
    const wxBitmap& GetSnapshot() const { return m_snapshot; }
    const std::vector<std::unique_ptr<Shape>>& GetShapes() const { return m_shapes; }
    const Shape& GetCurrentShape() const { return *m_current; }
    const wxColour& GetCurrentColour() const { return m_colour; }
    int GetCurrentFontSize() const { return m_fontSize; }
    ScreenTipPanel* GetTipPanel() const { return m_tip; }
    ScreenToolbarPanel* GetToolbar() const { return m_toolbar; }
    wxTextCtrl* GetTextBox() const { return m_textBox; }
    /// Whether Enter goes to a note being typed instead of completing.
    bool IsTypingNote() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnErasePaint(wxEraseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnComplete(wxCommandEvent& event);
    void OnTextMaxLen(wxCommandEvent& event);
    /// Draws the view through the off-screen buffer in one go.
    void Redraw();
    /// Where the selection's frame and the shapes are drawn now.
    std::vector<wxRect> OverlayAreas() const;
    /// Redraws what a motion changed: the overlay where the window shows it
    /// and where it is now; the rest of the snapshot stays on the screen.
    void RedrawOverlay();
    /// The selection rectangle's right and bottom edges, as hit testing uses them.
    int SelectionRight() const;
    int SelectionBottom() const;
    /// Accepts or swallows a key typed into a note (may grow the note).
    bool AcceptNoteKey(wxKeyEvent& event);
    /// The text box's extent of `text` in its font.
    wxSize TextBoxExtent(const wxString& text) const;
    void ResizeTextBox();
    /// Writes the picture to a file beside `path` and renames it over `path`.
    bool SaveReplacing(const wxImage& image, const wxString& path, wxBitmapType type, wxString& failure);

    wxBitmap m_snapshot;
    wxImage m_snapshotImage;  // the same pixels, read by the magnifier
    wxBitmap m_working;
    wxBitmap m_buffer;        // the off-screen view, reused between redraws
    std::vector<wxRect> m_shownOverlay;  // where the window may show frame or shapes
    wxString m_snapshotFailure;
    wxCursor m_selectCursor;
    bool m_selected = false;
    bool m_dragging = false;
    wxPoint m_pressPoint;
    wxPoint m_pressOffset;
    wxPoint m_first;
    wxPoint m_second;
    wxSize m_magnifierSize;
    ScreenTipPanel* m_tip = nullptr;          // owned by wx
    ScreenToolbarPanel* m_toolbar = nullptr;  // owned by wx
    wxTextCtrl* m_textBox = nullptr;          // owned by wx
    std::vector<std::unique_ptr<Shape>> m_shapes;
    std::unique_ptr<Shape> m_current;
    wxColour m_colour{255, 0, 0};
    int m_fontSize = 0;
    screencapture::frame_border m_lastBorder = screencapture::kOutside;
};
