#pragma once
// The browser window inside a browser panel: it answers the client's own page
// calls and hands the others to the panel's receiver, and decides what pages
// may ask of the client by the document that asks.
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
    /// Whether a blank page in this browser counts as the client's own: only
    /// where a caller asks (a window a trusted page opened). A document loaded
    /// from a string is shown as a blank page too and ends that trust, so
    /// text from elsewhere never reaches the bridge unasked.
    void SetBlankTrusted(bool trusted) { m_blankTrusted = trusted; }
    /// The document the engine has committed is one the bridge answers.
    bool IsShownDocumentTrusted() const;

    bool JScriptCheck(const wxString& name) override;
    wxString JScriptProcess(const wxString& name, wxArrayString& args) override;

protected:
    void OnStringDocument() override { m_blankTrusted = false; }
    AxWindowAnswer PageWindowRequest(const AxPageCaller& caller, const wxString& url, bool viaEngine) override;
    bool PageMayClose(const AxPageCaller& caller) override;

private:
    bool IsDocumentTrusted(const wxString& address) const;
    /// A top-frame document whose own address and committed address are
    /// both trusted.
    bool IsCallerTrusted(const AxPageCaller& caller) const;
    /// Page calls are answered only for the documents of trusted origins and our own.
    bool PageMayCall() const;
    wxString SendCallEvent(const wxString& name, const wxArrayString& args);

    wxIECallBase* m_receiver = nullptr;  // not owned
    bool m_blankTrusted = false;
};
