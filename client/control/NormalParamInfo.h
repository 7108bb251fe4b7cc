#pragma once
// One pending host action waiting for the server's receiver check.
#include <wx/string.h>

class NormalParamInfo {
public:
    NormalParamInfo() = default;
    NormalParamInfo(const NormalParamInfo&) = default;
    NormalParamInfo& operator=(const NormalParamInfo&) = default;
    virtual ~NormalParamInfo() = default;

    /// "SendMessageToImpl", "SendBroadcastToImpl" or "BeginPortalExFrom".
    wxString GetAction() const { return m_action; }
    void SetAction(const wxString& action) { m_action = action; }
    /// The editable choice of a message, or the portal kind.
    int GetIntParam() const { return m_intParam; }
    void SetIntParam(int value) { m_intParam = value; }
    /// The message text, or the portal's receiver list.
    wxString GetStrParam() const { return m_strParam; }
    void SetStrParam(const wxString& value) { m_strParam = value; }
    /// The receiver list of a message or broadcast.
    wxString GetStrParamEx() const { return m_strParamEx; }
    void SetStrParamEx(const wxString& value) { m_strParamEx = value; }

private:
    wxString m_action;
    int m_intParam = 0;
    wxString m_strParam;
    wxString m_strParamEx;
};
