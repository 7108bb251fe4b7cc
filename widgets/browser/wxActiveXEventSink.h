#pragma once
// Receives a hosted control's events and turns them into wx events.
#include "AxControl.h"

class wxActiveX;

class wxActiveXEventSink : public AxDispatch {
public:
    wxActiveXEventSink(wxActiveX* win, const wxString& iid) : m_activeX(win), m_iid(iid) {}

    HRESULT GetIDsOfNames(const wxString& name, DISPID* memid) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID dispid, uint16_t flags, DISPPARAMS& params, AxVariant* result) override;

    const wxString& GetIID() const { return m_iid; }

private:
    wxActiveX* m_activeX;  // not owned
    wxString m_iid;
};
