#pragma once
// The web-information frame: a server page in a frame of its own.
#include <vector>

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

    struct Request {
        wxString title;
        wxString address;
    };
    /// Shows the frame with `title`, centred and raised, and loads `address`.
    static void ShowPage(const wxString& title, const wxString& address);
    /// What ShowPage was asked so far (for the main panel's tests).
    static const std::vector<Request>& GetRequests();
    static void ClearRequests();

private:
    void OnSize(wxSizeEvent& event);

    WebInfoIEPanel* m_page = nullptr;  // child window

    wxDECLARE_DYNAMIC_CLASS(WebInfoIEFrame);
};
