// The browser control's identity and automation interface: its class ids,
// member and event tables, and the members a script reaches through Invoke.
#include "AxWebBrowser.h"

#include <wx/webview.h>
#include <wx/window.h>

#include "AxWebBrowserNative.h"

// The class id and ProgID are the keys under which RegisterClass announces the control; the two
// interface ids label the member and event tables that GetClassInfo returns.
const char* const AxWebBrowser::kClassId = "{8856F961-340A-11D0-A96B-00C04FD705A2}";
const char* const AxWebBrowser::kProgId = "Shell.Explorer.2";
const char* const AxWebBrowser::kEventsIid = "{34A715A0-6587-11D0-924A-0020AFC7AC4D}";
const char* const AxWebBrowser::kDispatchIid = "{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}";

namespace {

// Member ids of the browser's automation interface.
enum : DISPID {
    // BrowserMembers publishes these ids and Invoke switches on them, so a new member needs an
    // entry in both. With only the table entry, GetIDsOfNames would resolve the name and the call
    // would then end in DISP_E_MEMBERNOTFOUND.
    M_GOBACK = 100, M_GOFORWARD = 101, M_GOHOME = 102, M_GOSEARCH = 103, M_REFRESH2 = 105, M_STOP = 106,
    M_APPLICATION = 200, M_LOCATIONNAME = 210, M_LOCATIONURL = 211, M_BUSY = 212, M_QUIT = 300,
    M_VISIBLE = 402, M_STATUSBAR = 403, M_TOOLBAR = 405, M_MENUBAR = 406, M_NAVIGATE2 = 500, M_EXECWB = 502,
    M_OFFLINE = 550, M_SILENT = 551, M_REGISTERASBROWSER = 552, M_REGISTERASDROPTARGET = 553, M_ADDRESSBAR = 555,
};

// Describes a value passed directly; the referenced type stays VT_EMPTY because nothing is pointed
// at. Return types pass flags 0, since they are not input parameters.
AxElemDesc T(VARTYPE vt, uint16_t flags = PARAMFLAG_FIN) { return AxElemDesc{vt, VT_EMPTY, flags}; }
// Describes a pointer: the outer type is VT_PTR and refVt names what it points to, so
// P(VT_VARIANT) is a pointer to a variant.
AxElemDesc P(VARTYPE refVt, uint16_t flags = PARAMFLAG_FIN) { return AxElemDesc{VT_PTR, refVt, flags}; }

// Puts the member's own name first in names, followed by one name per entry in params.
// GetIDsOfNames relies on that first position, and the two lists must stay in step: Navigate2 has
// six names for five parameters.
AxFuncDesc F(DISPID id, AxInvokeKind kind, AxElemDesc ret, std::vector<wxString> names,
             std::vector<AxElemDesc> params = {}) {
    AxFuncDesc f;
    f.memid = id;
    f.invkind = kind;
    f.ret = ret;
    f.names = std::move(names);
    f.params = std::move(params);
    return f;
}

std::vector<AxFuncDesc> BrowserMembers() {
    std::vector<AxFuncDesc> m;
    const AxElemDesc vd = T(VT_VOID, 0);
    // Only the first element spells out its pair type; the compiler deduces the list's type from
    // it, and the remaining braces convert to the same type.
    for (auto [id, name] : {std::pair<DISPID, const char*>{M_GOBACK, "GoBack"}, {M_GOFORWARD, "GoForward"},
                            {M_GOHOME, "GoHome"}, {M_GOSEARCH, "GoSearch"}, {M_STOP, "Stop"}, {M_QUIT, "Quit"}})
        m.push_back(F(id, INVOKE_FUNC, vd, {name}));
    m.push_back(F(M_REFRESH2, INVOKE_FUNC, vd, {"Refresh2", "Level"}, {P(VT_VARIANT, PARAMFLAG_FIN)}));
    m.push_back(F(M_NAVIGATE2, INVOKE_FUNC, vd, {"Navigate2", "URL", "Flags", "TargetFrameName", "PostData", "Headers"},
                  {P(VT_VARIANT), P(VT_VARIANT), P(VT_VARIANT), P(VT_VARIANT), P(VT_VARIANT)}));
    m.push_back(F(M_EXECWB, INVOKE_FUNC, vd, {"ExecWB", "cmdID", "cmdexecopt", "pvaIn", "pvaOut"},
                  {T(VT_I4), T(VT_I4), P(VT_VARIANT), P(VT_VARIANT, PARAMFLAG_FIN | PARAMFLAG_FOUT)}));
    m.push_back(F(M_APPLICATION, INVOKE_PROPERTYGET, T(VT_DISPATCH, 0), {"Application"}));
    m.push_back(F(M_LOCATIONNAME, INVOKE_PROPERTYGET, T(VT_BSTR, 0), {"LocationName"}));
    m.push_back(F(M_LOCATIONURL, INVOKE_PROPERTYGET, T(VT_BSTR, 0), {"LocationURL"}));
    m.push_back(F(M_BUSY, INVOKE_PROPERTYGET, T(VT_BOOL, 0), {"Busy"}));
    // Each of these properties is listed twice under one id, once as a getter returning vt and
    // once as a setter taking a single vt. The invoke kind alone tells the two entries apart,
    // which is why Invoke has to look at its flags.
    for (auto [id, name, vt] :
         {std::tuple<DISPID, const char*, VARTYPE>{M_VISIBLE, "Visible", VT_BOOL}, {M_STATUSBAR, "StatusBar", VT_BOOL},
          {M_TOOLBAR, "ToolBar", VT_I4}, {M_MENUBAR, "MenuBar", VT_BOOL}, {M_OFFLINE, "Offline", VT_BOOL},
          {M_SILENT, "Silent", VT_BOOL}, {M_REGISTERASBROWSER, "RegisterAsBrowser", VT_BOOL},
          {M_REGISTERASDROPTARGET, "RegisterAsDropTarget", VT_BOOL}, {M_ADDRESSBAR, "AddressBar", VT_BOOL}}) {
        m.push_back(F(id, INVOKE_PROPERTYGET, T(vt, 0), {name}));
        m.push_back(F(id, INVOKE_PROPERTYPUT, vd, {name, wxString("Value")}, {T(vt)}));
    }
    return m;
}

std::vector<AxFuncDesc> BrowserEvents() {
    const AxElemDesc vd = T(VT_VOID, 0);
    // Flagged both in and out, so the handler receives a pointer to a boolean and can write its
    // answer back through it. Both Cancel parameters below use it.
    const AxElemDesc out = P(VT_BOOL, PARAMFLAG_FIN | PARAMFLAG_FOUT);
    std::vector<AxFuncDesc> e;
    e.push_back(F(DISPID_STATUSTEXTCHANGE, INVOKE_FUNC, vd, {"StatusTextChange", "Text"}, {T(VT_BSTR)}));
    e.push_back(F(DISPID_PROGRESSCHANGE, INVOKE_FUNC, vd, {"ProgressChange", "Progress", "ProgressMax"},
                  {T(VT_I4), T(VT_I4)}));
    e.push_back(F(DISPID_DOWNLOADCOMPLETE, INVOKE_FUNC, vd, {"DownloadComplete"}));
    e.push_back(F(DISPID_TITLECHANGE, INVOKE_FUNC, vd, {"TitleChange", "Text"}, {T(VT_BSTR)}));
    e.push_back(F(DISPID_BEFORENAVIGATE2, INVOKE_FUNC, vd,
                  {"BeforeNavigate2", "pDisp", "URL", "Flags", "TargetFrameName", "PostData", "Headers", "Cancel"},
                  {T(VT_DISPATCH), P(VT_VARIANT), P(VT_VARIANT), P(VT_VARIANT), P(VT_VARIANT), P(VT_VARIANT), out}));
    // The first parameter is also in/out: a handler can put a dispatch object of its own in the
    // slot.
    e.push_back(F(DISPID_NEWWINDOW2, INVOKE_FUNC, vd, {"NewWindow2", "ppDisp", "Cancel"},
                  {P(VT_DISPATCH, PARAMFLAG_FIN | PARAMFLAG_FOUT), out}));
    e.push_back(F(DISPID_NAVIGATECOMPLETE2, INVOKE_FUNC, vd, {"NavigateComplete2", "pDisp", "URL"},
                  {T(VT_DISPATCH), P(VT_VARIANT)}));
    e.push_back(F(DISPID_DOCUMENTCOMPLETE, INVOKE_FUNC, vd, {"DocumentComplete", "pDisp", "URL"},
                  {T(VT_DISPATCH), P(VT_VARIANT)}));
    e.push_back(F(DISPID_ONQUIT, INVOKE_FUNC, vd, {"OnQuit"}));
    return e;
}

// A value that can't be coerced counts as false, so callers get no error to handle.
bool ArgAsBool(const AxVariant& v) {
    AxVariant b;
    return SUCCEEDED(VariantChangeType(&b, &v, 0, VT_BOOL)) && b.boolVal != 0;
}

// A failed coercion gives an empty string, indistinguishable from an argument that was really
// empty.
wxString ArgAsString(const AxVariant& v) {
    AxVariant s;
    return SUCCEEDED(VariantChangeType(&s, &v, 0, VT_BSTR)) ? s.bstrVal.text : wxString();
}

// def is returned only when the coercion fails; a value that converts to 0 still gives 0.
int ArgAsInt(const AxVariant& v, int def = 0) {
    AxVariant i;
    return SUCCEEDED(VariantChangeType(&i, &v, 0, VT_I4)) ? i.lVal : def;
}

}  // namespace

// ---- class registration ----

void AxWebBrowser::RegisterClass() {
    // Makes repeated calls harmless: only the first one reaches AxRegisterControlClass.
    static bool done = false;
    if (done) return;
    done = true;
    AxRegisterControlClass(kClassId, kProgId, [] { return std::make_unique<AxWebBrowser>(); });
}

AxWebBrowser::AxWebBrowser() : m_native(std::make_unique<Native>()), m_alive(std::make_shared<bool>(true)),
                               m_secret(AxNewBridgeSecret()) {}

// The shared flag is cleared first, so whoever still holds a copy of m_alive sees false during the
// rest of the teardown and after the object is gone. The flag lives on the heap for that reason.
// The paint handler must be unbound because the host window can outlive this control and would
// otherwise call into a destroyed object.
AxWebBrowser::~AxWebBrowser() {
    *m_alive = false;
    if (m_host) m_host->Unbind(wxEVT_PAINT, &AxWebBrowser::OnHostPaint, this);
    m_native->Disconnect();
}

// Returns two default interfaces. FSOURCE marks the second as outgoing: the control calls its
// members on the container, whereas the first is called by the container.
std::vector<AxTypeInfo> AxWebBrowser::GetClassInfo() const {
    AxTypeInfo disp;
    disp.iid = kDispatchIid;
    disp.implFlags = IMPLTYPEFLAG_FDEFAULT;
    disp.funcs = BrowserMembers();
    AxTypeInfo events;
    events.iid = kEventsIid;
    events.implFlags = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
    events.funcs = BrowserEvents();
    return {disp, events};
}

// Matches without regard to case and only against member names, never parameter or event names:
// "navigate2" gives 500, while "URL" gives DISP_E_MEMBERNOTFOUND and leaves *memid untouched.
HRESULT AxWebBrowser::GetIDsOfNames(const wxString& name, DISPID* memid) {
    if (!memid) return E_INVALIDARG;
    for (const auto& f : BrowserMembers()) {
        if (f.names.front().CmpNoCase(name) == 0) {
            *memid = f.memid;
            return S_OK;
        }
    }
    return DISP_E_MEMBERNOTFOUND;
}

// Runs in two stages: property ids are answered in the first switch when a get or put flag is set,
// and methods in the second. A property id called with DISPATCH_METHOD alone skips the first stage
// and ends in DISP_E_MEMBERNOTFOUND.
HRESULT AxWebBrowser::Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) {
    // Automation passes arguments last to first, so the index is mirrored: with three arguments,
    // arg(0) reads rgvarg[2]. An index past the end yields a shared empty variant, which lets
    // trailing optional arguments be left out without a check at each call.
    auto arg = [&](size_t i) -> const AxVariant& {  // argument i in the caller's order
        static const AxVariant empty;
        const size_t n = params.rgvarg.size();
        return i < n ? params.rgvarg[n - 1 - i] : empty;
    };
    // Shared get/put logic for the boolean properties. Put is tested first and so wins if both
    // flags are set. The new value is the sole argument, hence rgvarg[0] without mirroring. A get
    // with no result pointer still succeeds.
    auto boolProp = [&](bool& field) -> HRESULT {
        if (flags & DISPATCH_PROPERTYPUT) {
            if (params.rgvarg.empty()) return DISP_E_BADPARAMCOUNT;
            field = ArgAsBool(params.rgvarg[0]);
            return S_OK;
        }
        if (result) *result = AxVariant::Bool(field);
        return S_OK;
    };
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT)) {
        switch (memid) {
            case M_APPLICATION:
                if (!result) return E_INVALIDARG;
                // Clear drops whatever the caller's variant held before the tag and pointer are
                // set by hand.
                result->Clear();
                result->vt = VT_DISPATCH;
                result->pdispVal = GetApplication();
                return S_OK;
            case M_LOCATIONNAME:
                if (result) *result = AxVariant::Bstr(m_view ? m_view->GetCurrentTitle() : wxString());
                return S_OK;
            case M_LOCATIONURL:
                // Until a view exists, the address comes from m_committed.
                if (result) *result = AxVariant::Bstr(m_view ? m_view->GetCurrentURL() : m_committed);
                return S_OK;
            case M_BUSY:
                if (result) *result = AxVariant::Bool(m_view && m_view->IsBusy());
                return S_OK;
            case M_VISIBLE: return boolProp(m_visible);
            case M_STATUSBAR: return boolProp(m_statusBar);
            case M_MENUBAR: return boolProp(m_menuBar);
            case M_OFFLINE: return boolProp(m_offline);
            case M_SILENT: return boolProp(m_silent);
            case M_REGISTERASBROWSER: return boolProp(m_registerAsBrowser);
            case M_REGISTERASDROPTARGET: return boolProp(m_registerAsDropTarget);
            case M_ADDRESSBAR: return boolProp(m_addressBar);
            // The property is typed VT_I4 but kept as a flag, so any nonzero number is normalized:
            // putting 5 reads back as 1.
            case M_TOOLBAR:
                if (flags & DISPATCH_PROPERTYPUT) {
                    if (params.rgvarg.empty()) return DISP_E_BADPARAMCOUNT;
                    m_toolBar = ArgAsInt(params.rgvarg[0]) != 0;
                } else if (result) {
                    *result = AxVariant::I4(m_toolBar ? 1 : 0);
                }
                return S_OK;
            default:
                // A caller may combine the method and get flags when it can't tell which kind of
                // member it is calling. Such a call goes on to the method switch; with a pure get
                // or put, a method id is rejected here.
                if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        }
    }
    switch (memid) {
        case M_GOBACK: return GoBack();
        case M_GOFORWARD: return GoForward();
        case M_GOHOME: return GoHome();
        case M_GOSEARCH: return GoSearch();
        case M_STOP: return Stop();
        case M_QUIT: LoseDocument(); return S_OK;
        case M_REFRESH2: return Refresh2(ArgAsInt(arg(0)));
        case M_NAVIGATE2: return Navigate2(ArgAsString(arg(0)), ArgAsInt(arg(1)), ArgAsString(arg(2)));
        case M_EXECWB: return ExecWB(ArgAsInt(arg(0)), ArgAsInt(arg(1)));
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

// Reacts to a change of the container's user mode, or to -1, which in OLE means that several
// properties may have changed. Other ids need no action and return S_OK. S_FALSE means the mode
// could not be read or there is no view yet; m_editable then keeps its value.
HRESULT AxWebBrowser::OnAmbientPropertyChange(DISPID dispid) {
    if (dispid != DISPID_AMBIENT_USERMODE && dispid != -1) return S_OK;
    AxClientSite* site = GetClientSite();
    if (!site || !site->GetSiteDispatch() || !m_view) return S_FALSE;
    DISPPARAMS none;
    AxVariant userMode;
    if (FAILED(site->GetSiteDispatch()->Invoke(DISPID_AMBIENT_USERMODE, DISPATCH_PROPERTYGET, none, &userMode)))
        return S_FALSE;
    // User mode true means the page is being run, false that it is being designed, so false makes
    // the view editable.
    const bool editable = !ArgAsBool(userMode);
    // Comparing with the last applied state spares the view a SetEditable call when a notification
    // brings no real change.
    if (editable != m_editable) {
        m_editable = editable;
        m_view->SetEditable(editable);
    }
    return S_OK;
}
