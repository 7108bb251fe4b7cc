#pragma once
// The browser window inside a browser panel: it answers the client's own page
// calls and hands the others to the panel's receiver.
#include "wxIEHtmlWin.h"

class wxIECallBase;

class wxIEPanelHtmlWin : public wxIEHtmlWin {
public:
    wxIEPanelHtmlWin(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);

    void SetReceiver(wxIECallBase* receiver) { m_receiver = receiver; }
    wxIECallBase* GetReceiver() const { return m_receiver; }
    /// The address of the page shown now (empty without a page).
    wxString GetCurrentAddress() const;

    bool JScriptCheck(const wxString& name) override;
    wxString JScriptProcess(const wxString& name, wxArrayString& args) override;

private:
    /// Page calls are answered only for pages of a trusted origin and our own.
    bool PageMayCall() const;
    wxString SendCallEvent(const wxString& name, const wxArrayString& args);

    wxIECallBase* m_receiver = nullptr;  // not owned
};
