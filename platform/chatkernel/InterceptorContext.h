#pragma once
// The arguments and answers of a named hook.
#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

/// What a hook's caller hands its handlers, and what a handler writes back.
/// Strings and lists are copied on every get and set; the pointer is the
/// caller's and is never freed by the context.
class InterceptorContext {
public:
    InterceptorContext() = default;
    InterceptorContext(const InterceptorContext& other) = default;
    InterceptorContext& operator=(const InterceptorContext& other) = default;
    virtual ~InterceptorContext() = default;

    virtual int execute() = 0;

    wxString GetAction() const { return m_action; }
    void SetAction(wxString action) { m_action = action; }
    int GetIParam() const { return m_iParam; }
    void SetIParam(int value) { m_iParam = value; }
    long GetLParam() const { return m_lParam; }
    void SetLParam(long value) { m_lParam = value; }
    wxString GetStrParam() const { return m_strParam; }
    void SetStrParam(wxString value) { m_strParam = value; }
    wxArrayInt GetArriParam() const { return m_arriParam; }
    void SetArriParam(wxArrayInt value) { m_arriParam = value; }
    wxArrayString GetArrParam() const { return m_arrParam; }
    void SetArrParam(wxArrayString value) { m_arrParam = value; }
    void* GetPtrParam() const { return m_ptrParam; }
    void SetPtrParam(void* value) { m_ptrParam = value; }

private:
    wxString m_action;
    int m_iParam = 0;
    long m_lParam = 0;
    wxString m_strParam;
    wxArrayInt m_arriParam;
    wxArrayString m_arrParam;
    void* m_ptrParam = nullptr;
};
