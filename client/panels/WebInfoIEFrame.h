#pragma once
// The web-information frame: a server page in a frame of its own.
#include <wx/frame.h>
#include <wx/string.h>

#include "wxIEPanel.h"

/// The page of the web-information frame: its pop-up windows open in the
/// desktop's browser (web addresses only; "about:blank" is dropped).
class WebInfoIEPanel : public wxIEPanel {
public:
    WebInfoIEPanel() = default;
    WebInfoIEPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name);
    void OnMSHTMLNewWindow2X(wxActiveXEvent& event) override;

private:
    wxDECLARE_DYNAMIC_CLASS(WebInfoIEPanel);
};

/// Where the web-information frame of size `frame` goes beside the main
/// window `main` on a display `display` wide: to the right of a main window in
/// the left half of the display, to the left of one in the right half (when
/// that stays on the display), else where it is (`current`); always kept
/// inside `area`, the display's usable area.
wxPoint WebInfoPlaceBeside(int display, const wxRect& main, const wxSize& frame, const wxPoint& current,
                           const wxRect& area);

/// One frame for the whole process in which the main panel shows its
/// web-information pages (daily information, customer state, messages to do).
class WebInfoIEFrame : public wxFrame {
public:
    WebInfoIEFrame() = default;
    WebInfoIEFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size);
    ~WebInfoIEFrame() override;

    /// The frame, made on first use and after the last one was destroyed.
    static WebInfoIEFrame* GetInstance();
    /// Loads `url` while the frame is shown; a hidden frame loads nothing.
    void Navigate(const wxString& url);
    WebInfoIEPanel* GetPage() const { return m_page; }

    /// The address the frame was last asked to show.
    const wxString& GetAddress() const { return m_address; }
    /// Shows the frame with `title` (and `size`, when given), centred on the
    /// screen, raised and asking for attention, and loads `address`.
    static WebInfoIEFrame* ShowPage(const wxString& title, const wxString& address, const wxSize& size = wxDefaultSize);
    /// Shows the frame with `title` beside `mainWindow` (see
    /// WebInfoPlaceBeside; where it is without one), asking for attention,
    /// and loads `address`.
    static WebInfoIEFrame* ShowBeside(const wxString& title, const wxString& address, const wxWindow* mainWindow);

private:
    void OnSize(wxSizeEvent& event);
    /// Titles, shows and raises the frame, asks for attention, loads `address`.
    void Present(const wxString& title, const wxString& address);

    WebInfoIEPanel* m_page = nullptr;  // child window
    wxString m_address;

    wxDECLARE_DYNAMIC_CLASS(WebInfoIEFrame);
};
