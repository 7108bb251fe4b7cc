/*
 * Answers what a hosted control asks of its container. Window and closing requests are passed on
 * to the host window, and host flags come from the two display settings. One Invoke serves two
 * purposes: method calls run a script function of the page's external object, other calls read an
 * ambient property. Script calls take two steps, a name lookup followed by the call, joined by the
 * remembered function name.
 */
#include "wxActiveXSite.h"

#include <wx/settings.h>

#include "wxActiveX.h"
#include "wxActiveXVariant.h"

namespace {
// Packs red into the lowest byte, the layout of a Windows COLORREF: red 0x11, green 0x22, blue
// 0x33 give 0x332211.
uint32_t ColorRef(const wxColour& c) {
    return static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
           (static_cast<uint32_t>(c.Blue()) << 16);
}
}  // namespace

wxActiveXSite::wxActiveXSite(wxActiveX* win)
    : m_window(win),
      m_clrAmbientForeColor(ColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT))),
      m_clrAmbientBackColor(ColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW))) {}

wxWindow* wxActiveXSite::GetHostWindow() { return m_window; }

HRESULT wxActiveXSite::GetHostInfo(uint32_t* flags) {
    if (!flags) return S_FALSE;
    // The bits are added to what the caller passed in, so flags already set there survive.
    if (!m_bShow3DBorder) *flags |= DOCHOSTUIFLAG_NO3DBORDER;
    if (!m_bShowScrollBars) *flags |= DOCHOSTUIFLAG_SCROLL_NO;
    return S_OK;
}

AxWindowAnswer wxActiveXSite::AnswerWindowRequest(const AxPageCaller& caller, const wxString& url, bool viaEngine) {
    return m_window->PageWindowRequest(caller, url, viaEngine);
}

bool wxActiveXSite::MayPageClose(const AxPageCaller& caller) { return m_window->PageMayClose(caller); }

HRESULT wxActiveXSite::GetIDsOfNames(const wxString& name, DISPID* memid) {
    if (!m_window->JScriptCheck(name)) return E_NOTIMPL;
    // Each accepted name gets the same id, DISPID_UNKNOWN, so the id cannot tell functions apart.
    // The name is remembered instead, and the next method call is taken to be for it; a second
    // lookup in between replaces it.
    m_pendingScriptFunc = name;
    if (memid) *memid = DISPID_UNKNOWN;
    return S_OK;
}

HRESULT wxActiveXSite::Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) {
    if (flags & DISPATCH_METHOD) {
        const auto& named = params.rgdispidNamedArgs;
        // A lone DISPID_PROPERTYPUT is tolerated as a named argument; other named arguments are
        // refused because only positions are passed on.
        if (!named.empty() && !(named.size() == 1 && named[0] == DISPID_PROPERTYPUT)) return DISP_E_NONAMEDARGS;
        wxArrayString args;
        // Counts down from the end: with two arguments k is 1, then 0, and with none the body does
        // not run.
        for (size_t k = params.rgvarg.size(); k-- > 0;) {  // in the order the script wrote them
            wxVariant v;
            ConvertVariantToWx(params.rgvarg[k], v);
            args.Add(v.IsNull() ? wxString() : v.MakeString());
        }
        // Copied first, so a lookup made while JScriptProcess runs cannot change the name it was
        // given.
        const wxString name = m_pendingScriptFunc;
        const wxString answer = m_window->JScriptProcess(name, args);
        if (result) *result = AxVariant::Bstr(answer);
        m_pendingScriptFunc.clear();
        return S_OK;
    }
    // From here on the call reads an ambient property, which needs somewhere to put the value.
    if (!result) return E_INVALIDARG;
    auto boolean = [&](bool b) {
        result->Clear();
        result->vt = VT_BOOL;
        result->boolVal = b ? 1 : 0;  // stored as 1, as hosts answer
        return S_OK;
    };
    auto integer = [&](int32_t v) {
        *result = AxVariant::I4(v);
        return S_OK;
    };
    switch (memid) {
        case DISPID_AMBIENT_BACKCOLOR: return integer(static_cast<int32_t>(m_clrAmbientBackColor));
        case DISPID_AMBIENT_FORECOLOR: return integer(static_cast<int32_t>(m_clrAmbientForeColor));
        case DISPID_AMBIENT_LOCALEID: return integer(m_nAmbientLocale);
        case DISPID_AMBIENT_MESSAGEREFLECT: return boolean(false);
        case DISPID_AMBIENT_USERMODE: return boolean(m_window->m_bAmbientUserMode);
        case DISPID_AMBIENT_SHOWGRABHANDLES: return boolean(m_bAmbientShowGrabHandles);
        case DISPID_AMBIENT_SHOWHATCHING: return boolean(m_bAmbientShowHatching);
        case DISPID_AMBIENT_DISPLAYASDEFAULT: return boolean(true);
        case DISPID_AMBIENT_APPEARANCE: return boolean(m_bAmbientAppearance);
        case DISPID_AMBIENT_OFFLINEIFNOTCONNECTED: return boolean(true);
        case DISPID_AMBIENT_SILENT: return boolean(true);
        default:
            // An unknown id still leaves the result in a defined type next to the error code.
            result->Clear();
            result->vt = VT_BOOL;
            return DISP_E_MEMBERNOTFOUND;
    }
}
