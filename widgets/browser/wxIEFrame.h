#pragma once
// The client's stand-alone browser window.
#include <wx/frame.h>

#include "wxIECallBase.h"

class wxIEPanel;
class wxIEHtmlWin;
class PhoneCallBase;

/// A skinned top-level frame with one browser panel over its client area.
/// It loads when shown, can hide instead of closing, and answers the page
/// calls "MakeCall", "HT_CLOSE" and "SendMessage".
class wxIEFrame : public wxFrame, public wxIECallBase {
public:
    wxIEFrame() = default;
    wxIEFrame(wxWindow* parent, int id, const wxString title, wxPoint pos = wxDefaultPosition,
              wxSize size = wxDefaultSize);
    wxIEFrame(const wxString address, wxWindow* parent, int id, const wxString title,
              wxPoint pos = wxDefaultPosition, wxSize size = wxDefaultSize);
    ~wxIEFrame() override;

    /// Loads now when shown, else when next shown; an empty address loads nothing.
    void LoadUrl(const wxString address);
    wxIEHtmlWin* GetIE() const;
    wxIEPanel* GetPanel() const { return m_panel; }
    const wxString& GetUrl() const { return m_url; }
    void HideWhenCose(bool hide) { m_hideOnClose = hide; }
    int GetNewWindowFlag() const { return m_newWindowFlag; }
    void SetNewWindowFlag(int flag) { m_newWindowFlag = flag; }
    /// Where "MakeCall" hands its number; one for all frames, not owned.
    static void RegisterPhoneHandler(PhoneCallBase* handler) { m_handler = handler; }

    bool JScriptCheck(const wxString name) override;
    wxString JScriptProcess(const wxString name, wxArrayString args) override;

    void OnSizeChange(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);
    void OnIEFrameClose(wxCloseEvent& event);

private:
    void Build(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size);
    void NavigateStored();

    wxIEPanel* m_panel = nullptr;  // child window
    wxString m_url;
    bool m_hideOnClose = false;
    bool m_loadPending = true;  // the stored address is still to be loaded
    int m_newWindowFlag = 0;
    static PhoneCallBase* m_handler;

    wxDECLARE_DYNAMIC_CLASS(wxIEFrame);
    wxDECLARE_EVENT_TABLE();
};
