/*
 * Lets the owner of a browser panel answer page calls and watch the browser's events. A receiver
 * has to implement the two script methods, while the event hooks do nothing unless overridden.
 */
#pragma once
// The receiver of a browser panel: page calls the panel does not answer and
// the browser's events after the panel has handled them.
#include <wx/arrstr.h>
#include <wx/string.h>

class wxIEPanel;
class wxActiveXEvent;

class wxIECallBase {
public:
    wxIECallBase() = default;
    wxIECallBase(const wxIECallBase&) = default;
    wxIECallBase& operator=(const wxIECallBase&) = default;
    virtual bool JScriptCheck(const wxString name) = 0;
    virtual wxString JScriptProcess(const wxString name, wxArrayString args) = 0;
    virtual ~wxIECallBase();
    // In these hooks the event arrives by reference and still live, so a receiver can read or
    // change parameters such as "Cancel" after the panel has set them.
    virtual void OnMSHTMLStatusTextChangeX(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnMSHTMLBeforeNavigate2X(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnMSHTMLTitleChangeX(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnMSHTMLNewWindow2X(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnMSHTMLProgressChangeX(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnMSHTMLDownloadComplete(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnMSHTMLDocumentComplete(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnMSHTMLNavigateComplete2(wxIEPanel* panel, wxActiveXEvent& event) {}
    virtual void OnWebBrowserClose(wxIEPanel* panel, wxActiveXEvent& event) {}
};
