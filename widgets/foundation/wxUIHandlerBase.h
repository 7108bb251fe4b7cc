#pragma once
// Base of the handlers that remember one control's value in "UiRecord.ini".
#include <memory>

#include <wx/event.h>
#include <wx/string.h>

#include "wxUIRecord.h"

#include "wxIniFileEx.h"
class wxWindow;

/// Carries one control's value between the control and its group
/// "/<type>/<name>" of "UiRecord.ini" in the config folder.
class wxUIHandlerBase : public wxEvtHandler {
public:
    wxUIHandlerBase(wxWindow* window, const wxString& name);
    /// Closes the shared configuration; the next load or save opens it again.
    ~wxUIHandlerBase() override;

    wxWindow* GetWindow() const { return m_window; }
    const wxString& GetName() const { return m_name; }

    /// Reads the handler's group and puts the value into the control.
    void LoadUI();
    /// Takes the control's value and writes it into the handler's group.
    void SaveUI();

    /// The open "UiRecord.ini" shared by all handlers, or null.
    static std::unique_ptr<wxIniFileEx> config;

    /// The path of "UiRecord.ini".
    static wxString GetConfigPath();

protected:
    virtual void DoLoadUI(const wxUIRecord& record, wxWindow* window, const wxString& name) = 0;
    virtual void DoSaveUI(wxUIRecord& record, wxWindow* window, const wxString& name) = 0;
    /// The first level of the stored group path.
    virtual wxString DoGetHandlerType() = 0;

private:
    static wxIniFileEx* GetUiHandlerConfig();
    static void GetUIRecord(wxUIRecord& record, const wxString& type, const wxString& name);
    static bool SaveUIRecord(const wxUIRecord& record, const wxString& type, const wxString& name);

    wxWindow* m_window;  // not owned
    wxString m_name;
};
