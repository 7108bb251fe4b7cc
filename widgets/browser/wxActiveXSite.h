#pragma once
// The container side a hosted control talks to: ambient properties, the
// document host's choices and the page's external object.
#include <wx/string.h>

#include "AxControl.h"

class wxActiveX;

class wxActiveXSite : public AxClientSite, public AxDispatch {
public:
    explicit wxActiveXSite(wxActiveX* win);

    // AxClientSite
    wxWindow* GetHostWindow() override;
    AxDispatch* GetSiteDispatch() override { return this; }
    HRESULT GetHostInfo(uint32_t* flags) override;
    AxDispatch* GetExternal() override { return this; }
    AxWindowAnswer AnswerWindowRequest(const AxPageCaller& caller, const wxString& url, bool viaEngine) override;
    bool MayPageClose(const AxPageCaller& caller) override;

    // The site's dispatch: the external object's methods and the ambients.
    HRESULT GetIDsOfNames(const wxString& name, DISPID* memid) override;
    HRESULT Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) override;

    void SetShow3DBorder(bool show) { m_bShow3DBorder = show; }
    void SetShowScrollBars(bool show) { m_bShowScrollBars = show; }
    const wxString& GetPendingScriptFunction() const { return m_pendingScriptFunc; }

private:
    wxActiveX* m_window;  // not owned
    wxString m_pendingScriptFunc;
    int32_t m_nAmbientLocale = 0;
    uint32_t m_clrAmbientForeColor;
    uint32_t m_clrAmbientBackColor;
    bool m_bAmbientShowHatching = true;
    bool m_bAmbientShowGrabHandles = true;
    bool m_bAmbientAppearance = true;
    bool m_bShow3DBorder = true;
    bool m_bShowScrollBars = true;
};
