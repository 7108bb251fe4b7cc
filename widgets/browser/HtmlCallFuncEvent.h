/*
 * Carries a function name and its parameters to a handler, which writes its answer into the same
 * event with SetResult for the sender to read back through GetResult.
 */
#pragma once
// A page call handed through the event centre, and its answer.
#include <wx/arrstr.h>
#include <wx/event.h>

class wxIEHtmlWin;

extern const wxEventType htmlEVT_HTMLCALL_FUNCTION;

class HtmlCallFuncEvent : public wxCommandEvent {
public:
    explicit HtmlCallFuncEvent(int eventType = wxEVT_NULL);
    HtmlCallFuncEvent(const HtmlCallFuncEvent& other) = default;
    ~HtmlCallFuncEvent() override;
    // wxWidgets clones an event that is queued, and a result set on the copy never reaches the
    // original, so a sender that needs the answer must have the event processed synchronously.
    wxEvent* Clone() const override { return new HtmlCallFuncEvent(*this); }

    void SetFunction(const wxString& name, const wxArrayString& params) {
        m_funcName = name;
        m_params = params;
    }
    void SetResult(const wxString& result) { m_result = result; }
    wxString GetFuncname() const { return m_funcName; }
    wxString GetResult() const { return m_result; }
    wxArrayString GetParams() const { return m_params; }
    void SetIEWin(wxIEHtmlWin* win) { m_ieWin = win; }
    wxIEHtmlWin* GetIEWin() const { return m_ieWin; }

private:
    wxArrayString m_params;
    wxString m_result;
    wxString m_funcName;
    wxIEHtmlWin* m_ieWin = nullptr;  // not owned

    wxDECLARE_DYNAMIC_CLASS(HtmlCallFuncEvent);
};
