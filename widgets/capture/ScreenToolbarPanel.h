#pragma once
// The screen capture's skinned tool bar: four drawing tools, undo, save,
// cancel and finish.
#include <memory>

#include <wx/panel.h>

class BitmapPanelRenderer;
class ScreenColourPanel;

/// Child of ScreenDlg placed next to a finished selection; it makes the
/// colour panel (another child of the dialog) and shows it with a tool.
class ScreenToolbarPanel : public wxPanel {
public:
    explicit ScreenToolbarPanel(wxWindow* parent);
    ~ScreenToolbarPanel() override;

    /// Shows (non-zero) or hides the tool bar; shown, it goes next to
    /// `selection` (to 0, 0 without one) and the colour panel below it.
    void ShowNear(int show, const wxRect* selection);
    ScreenColourPanel* GetColourPanel() const { return m_colourPanel; }
    BitmapPanelRenderer& GetRenderer() const { return *m_renderer; }

private:
    void OnButton(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    ScreenColourPanel* m_colourPanel = nullptr;  // owned by the dialog
    std::unique_ptr<BitmapPanelRenderer> m_renderer;
};
