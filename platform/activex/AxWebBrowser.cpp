#include "AxWebBrowser.h"

#include <cstring>
#include <random>

#include <wx/fdrepdlg.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/window.h>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

const char* const AxWebBrowser::kClassId = "{8856F961-340A-11D0-A96B-00C04FD705A2}";
const char* const AxWebBrowser::kProgId = "Shell.Explorer.2";
const char* const AxWebBrowser::kEventsIid = "{34A715A0-6587-11D0-924A-0020AFC7AC4D}";
const char* const AxWebBrowser::kDispatchIid = "{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}";

namespace {

constexpr const char kBridgeTag[] = "\x01talvix-bridge:";
// How long a script call waits for the page's answer. The window keeps
// working meanwhile (the wait runs the event loop), and a busy desktop can
// keep the web process from answering for many seconds.
constexpr int kScriptTimeoutMs = 30000;

// Member ids of the browser's automation interface.
enum : DISPID {
    M_GOBACK = 100, M_GOFORWARD = 101, M_GOHOME = 102, M_GOSEARCH = 103, M_REFRESH2 = 105, M_STOP = 106,
    M_APPLICATION = 200, M_LOCATIONNAME = 210, M_LOCATIONURL = 211, M_BUSY = 212, M_QUIT = 300,
    M_VISIBLE = 402, M_STATUSBAR = 403, M_TOOLBAR = 405, M_MENUBAR = 406, M_NAVIGATE2 = 500, M_EXECWB = 502,
    M_OFFLINE = 550, M_SILENT = 551, M_REGISTERASBROWSER = 552, M_REGISTERASDROPTARGET = 553, M_ADDRESSBAR = 555,
};

AxElemDesc T(VARTYPE vt, uint16_t flags = PARAMFLAG_FIN) { return AxElemDesc{vt, VT_EMPTY, flags}; }
AxElemDesc P(VARTYPE refVt, uint16_t flags = PARAMFLAG_FIN) { return AxElemDesc{VT_PTR, refVt, flags}; }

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
    e.push_back(F(DISPID_NEWWINDOW2, INVOKE_FUNC, vd, {"NewWindow2", "ppDisp", "Cancel"},
                  {P(VT_DISPATCH, PARAMFLAG_FIN | PARAMFLAG_FOUT), out}));
    e.push_back(F(DISPID_NAVIGATECOMPLETE2, INVOKE_FUNC, vd, {"NavigateComplete2", "pDisp", "URL"},
                  {T(VT_DISPATCH), P(VT_VARIANT)}));
    e.push_back(F(DISPID_DOCUMENTCOMPLETE, INVOKE_FUNC, vd, {"DocumentComplete", "pDisp", "URL"},
                  {T(VT_DISPATCH), P(VT_VARIANT)}));
    e.push_back(F(DISPID_ONQUIT, INVOKE_FUNC, vd, {"OnQuit"}));
    return e;
}

bool ArgAsBool(const AxVariant& v) {
    AxVariant b;
    return SUCCEEDED(VariantChangeType(&b, &v, 0, VT_BOOL)) && b.boolVal != 0;
}

wxString ArgAsString(const AxVariant& v) {
    AxVariant s;
    return SUCCEEDED(VariantChangeType(&s, &v, 0, VT_BSTR)) ? s.bstrVal.text : wxString();
}

int ArgAsInt(const AxVariant& v, int def = 0) {
    AxVariant i;
    return SUCCEEDED(VariantChangeType(&i, &v, 0, VT_I4)) ? i.lVal : def;
}

std::string RandomSecret() {
    std::random_device rd;
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (int k = 0; k < 32; ++k) s += hex[rd() & 15];
    return s;
}

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t k = 0; k < a.size(); ++k) diff |= static_cast<unsigned char>(a[k] ^ b[k]);
    return diff == 0;
}

}  // namespace

// ---- the WebKit side ----

struct AxWebBrowser::Native {
    WebKitWebView* view = nullptr;  // owned by the wxWebView
    std::vector<gulong> handlers;

    void Disconnect() {
        if (!view) return;
        for (gulong h : handlers)
            if (g_signal_handler_is_connected(view, h)) g_signal_handler_disconnect(view, h);
        handlers.clear();
        view = nullptr;
    }
};

namespace {

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<AxWebBrowser*>(data);
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) return FALSE;
    const char* message = webkit_script_dialog_get_message(dialog);
    if (!message || std::strncmp(message, kBridgeTag, sizeof kBridgeTag - 1) != 0) return FALSE;  // a page's own prompt
    // secret ":" kind ":" top|sub ":" the calling document's address
    const std::string rest(message + sizeof kBridgeTag - 1);
    const size_t c1 = rest.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : rest.find(':', c1 + 1);
    const size_t c3 = c2 == std::string::npos ? c2 : rest.find(':', c2 + 1);
    if (c3 == std::string::npos || !SameSecret(rest.substr(0, c1), self->Secret())) {
        wxLogWarning("Refused a page message to the client that lacks the view's secret.");
        return TRUE;  // answered with null
    }
    const wxString kind = wxString::FromUTF8(rest.substr(c1 + 1, c2 - c1 - 1));
    const bool fromTop = rest.substr(c2 + 1, c3 - c2 - 1) == "top";
    const wxString document = wxString::FromUTF8(rest.substr(c3 + 1));
    const char* payload = webkit_script_dialog_prompt_get_default_text(dialog);
    wxString answer;
    if (self->AnswerBridge(kind, fromTop, document, payload ? payload : "", answer))
        webkit_script_dialog_prompt_set_text(dialog, answer.utf8_str());
    return TRUE;
}

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<AxWebBrowser*>(data)->OnWebProcessGone();
}

void OnMouseTargetChanged(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    static_cast<AxWebBrowser*>(data)->OnMouseTarget(link ? wxString::FromUTF8(link) : wxString());
}

void OnProgress(WebKitWebView* view, GParamSpec*, gpointer data) {
    static_cast<AxWebBrowser*>(data)->OnProgressNotify(webkit_web_view_get_estimated_load_progress(view));
}

// The main frame's document changed: keep its address for judging requests.
void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    static_cast<AxWebBrowser*>(data)->OnMainFrameCommitted(uri ? wxString::FromUTF8(uri) : wxString());
}

// A press in the view is a user action: it renews the page's window allowance.
gboolean OnUserPress(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<AxWebBrowser*>(data)->OnUserInput();
    return FALSE;
}

// Pages may not open windows of the engine's own: the request becomes NewWindow2.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
    static_cast<AxWebBrowser*>(data)->OnCreateRequest(uri ? wxString::FromUTF8(uri) : wxString());
    return nullptr;
}

// A page that failed to load. A load we or a handler stopped, or one the
// engine hands elsewhere (downloads, plug-ins), is no failure. The engine's
// own error page would race with the one handlers load: we show ours.
gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR)
        return FALSE;
    static_cast<AxWebBrowser*>(data)->OnPageFailed(uri ? wxString::FromUTF8(uri) : wxString());
    return TRUE;
}

void OnScriptFinished(GObject* source, GAsyncResult* res, gpointer data);

struct ScriptWait {
    bool done = false;
    bool ok = false;
    std::string json;
};

void OnScriptFinished(GObject* source, GAsyncResult* res, gpointer data) {
    std::unique_ptr<std::shared_ptr<ScriptWait>> holder(static_cast<std::shared_ptr<ScriptWait>*>(data));
    ScriptWait& w = **holder;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
    if (value) {
        if (!jsc_value_is_undefined(value)) {
            char* json = jsc_value_to_json(value, 0);
            if (json) {
                w.json = json;
                g_free(json);
            }
        }
        w.ok = true;
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    w.done = true;
}

gboolean WakeUp(gpointer) { return G_SOURCE_CONTINUE; }

}  // namespace

// ---- class registration ----

void AxWebBrowser::RegisterClass() {
    static bool done = false;
    if (done) return;
    done = true;
    AxRegisterControlClass(kClassId, kProgId, [] { return std::make_unique<AxWebBrowser>(); });
}

AxWebBrowser::AxWebBrowser() : m_native(std::make_unique<Native>()), m_alive(std::make_shared<bool>(true)),
                               m_secret(RandomSecret()) {}

AxWebBrowser::~AxWebBrowser() {
    *m_alive = false;
    if (m_host) m_host->Unbind(wxEVT_PAINT, &AxWebBrowser::OnHostPaint, this);
    m_native->Disconnect();
}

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

HRESULT AxWebBrowser::Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) {
    auto arg = [&](size_t i) -> const AxVariant& {  // argument i in the caller's order
        static const AxVariant empty;
        const size_t n = params.rgvarg.size();
        return i < n ? params.rgvarg[n - 1 - i] : empty;
    };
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
                result->Clear();
                result->vt = VT_DISPATCH;
                result->pdispVal = GetApplication();
                return S_OK;
            case M_LOCATIONNAME:
                if (result) *result = AxVariant::Bstr(m_view ? m_view->GetCurrentTitle() : wxString());
                return S_OK;
            case M_LOCATIONURL:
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
            case M_TOOLBAR:
                if (flags & DISPATCH_PROPERTYPUT) {
                    if (params.rgvarg.empty()) return DISP_E_BADPARAMCOUNT;
                    m_toolBar = ArgAsInt(params.rgvarg[0]) != 0;
                } else if (result) {
                    *result = AxVariant::I4(m_toolBar ? 1 : 0);
                }
                return S_OK;
            default:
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

// ---- in-place activation ----

// The engine's view (and with it a web process of its own) is made only when
// the host first paints on screen or a document is asked for: until then the
// control holds the blank document without the engine.
HRESULT AxWebBrowser::InPlaceActivate() {
    if (m_active) return S_OK;
    if (!GetClientSite() || !GetClientSite()->GetHostWindow()) return E_FAIL;
    m_active = true;
    m_committed = "about:blank";
    m_host = GetClientSite()->GetHostWindow();
    m_host->Bind(wxEVT_PAINT, &AxWebBrowser::OnHostPaint, this);
    return S_OK;
}

void AxWebBrowser::OnHostPaint(wxPaintEvent& e) {
    e.Skip();
    if (m_view || m_viewMade) return;
    // Not inside the paint itself: the view is a new child window.
    const std::shared_ptr<bool> alive = m_alive;
    m_host->CallAfter([this, alive] {
        if (*alive) EnsureView();
    });
}

bool AxWebBrowser::EnsureView() {
    if (m_view) return true;
    if (!m_active || m_viewMade || !m_host) return false;
    m_viewMade = true;  // once: a view the toolkit destroyed is not made again
    CreateView();
    return m_view;
}

void AxWebBrowser::CreateView() {
    wxWindow* host = m_host;
    wxWebView* view = wxWebView::New();
    if (!view) return;
    const wxRect rect = m_rect.IsEmpty() ? wxRect(wxPoint(0, 0), host->GetClientSize()) : m_rect;
    if (!view->Create(host, wxID_ANY, "about:blank", rect.GetPosition(), rect.GetSize())) {
        delete view;
        return;
    }
    m_view = view;
    m_committed = "about:blank";  // the client's own first page
    m_native->view = static_cast<WebKitWebView*>(view->GetNativeBackend());
    WebKitWebView* wv = m_native->view;

    // The toolkit's own "create" handler hands the page back its own view,
    // which the engine treats as fatal: answer new-window requests ourselves.
    const guint createId = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
    g_signal_handlers_disconnect_matched(wv, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                         createId, 0, nullptr, nullptr, view);
    m_native->handlers.push_back(g_signal_connect(wv, "create", G_CALLBACK(OnCreate), this));
    m_native->handlers.push_back(g_signal_connect(wv, "load-changed", G_CALLBACK(OnLoadChanged), this));
    m_native->handlers.push_back(g_signal_connect(wv, "button-press-event", G_CALLBACK(OnUserPress), this));
    m_native->handlers.push_back(g_signal_connect(wv, "key-press-event", G_CALLBACK(OnUserPress), this));
    // Windows a page opens without a user action stay blocked by the engine.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(wv), FALSE);
    m_native->handlers.push_back(g_signal_connect(wv, "script-dialog", G_CALLBACK(OnScriptDialog), this));
    m_native->handlers.push_back(g_signal_connect(wv, "load-failed", G_CALLBACK(OnLoadFailed), this));
    m_native->handlers.push_back(
        g_signal_connect(wv, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this));
    m_native->handlers.push_back(g_signal_connect(wv, "mouse-target-changed", G_CALLBACK(OnMouseTargetChanged), this));
    m_native->handlers.push_back(g_signal_connect(wv, "notify::estimated-load-progress", G_CALLBACK(OnProgress), this));

    // The top frame only: no frame of another document ever holds the secret.
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(wv);
    WebKitUserScript* bridge =
        webkit_user_script_new(BridgeScript().utf8_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);

    // The host's border and scroll-bar choices become a style sheet.
    uint32_t hostFlags = 0;
    GetClientSite()->GetHostInfo(&hostFlags);
    wxString css;
    if (hostFlags & DOCHOSTUIFLAG_NO3DBORDER) css += "html, body { border: none !important; }\n";
    if (hostFlags & DOCHOSTUIFLAG_SCROLL_NO)
        css += "html, body { overflow: hidden !important; } ::-webkit-scrollbar { display: none; }\n";
    if (!css.empty()) {
        WebKitUserStyleSheet* sheet =
            webkit_user_style_sheet_new(css.utf8_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(content, sheet);
        webkit_user_style_sheet_unref(sheet);
    }
    BindViewEvents();
    OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
    // The blank document again, now with the bridge in place.
    m_view->LoadURL("about:blank");
}

void AxWebBrowser::BindViewEvents() {
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &AxWebBrowser::OnNavigating, this);
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATED, &AxWebBrowser::OnNavigated, this);
    m_view->Bind(wxEVT_WEBVIEW_LOADED, &AxWebBrowser::OnLoaded, this);
    m_view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &AxWebBrowser::OnTitle, this);
    m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &AxWebBrowser::OnNewWindow, this);
    // Failures arrive from the engine itself; the view's own report stops here
    // instead of travelling up to the host's parents.
    m_view->Bind(wxEVT_WEBVIEW_ERROR, [](wxWebViewEvent&) {});
}

HRESULT AxWebBrowser::InPlaceDeactivate() {
    m_native->Disconnect();
    if (m_host) m_host->Unbind(wxEVT_PAINT, &AxWebBrowser::OnHostPaint, this);
    m_active = false;
    return S_OK;
}

HRESULT AxWebBrowser::Close() {
    m_native->Disconnect();
    if (m_host) m_host->Unbind(wxEVT_PAINT, &AxWebBrowser::OnHostPaint, this);
    if (m_view) {
        m_view->Unbind(wxEVT_WEBVIEW_NAVIGATING, &AxWebBrowser::OnNavigating, this);
        m_view->Unbind(wxEVT_WEBVIEW_NAVIGATED, &AxWebBrowser::OnNavigated, this);
        m_view->Unbind(wxEVT_WEBVIEW_LOADED, &AxWebBrowser::OnLoaded, this);
        m_view->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &AxWebBrowser::OnTitle, this);
        m_view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &AxWebBrowser::OnNewWindow, this);
    }
    return S_OK;
}

HRESULT AxWebBrowser::SetObjectRects(int x, int y, int w, int h) {
    m_rect = wxRect(x, y, w, h);
    if (m_view) m_view->SetSize(x, y, w, h);
    return S_OK;
}

HRESULT AxWebBrowser::OnAmbientPropertyChange(DISPID dispid) {
    if (dispid != DISPID_AMBIENT_USERMODE && dispid != -1) return S_OK;
    AxClientSite* site = GetClientSite();
    if (!site || !site->GetSiteDispatch() || !m_view) return S_FALSE;
    DISPPARAMS none;
    AxVariant userMode;
    if (FAILED(site->GetSiteDispatch()->Invoke(DISPID_AMBIENT_USERMODE, DISPATCH_PROPERTYGET, none, &userMode)))
        return S_FALSE;
    const bool editable = !ArgAsBool(userMode);
    if (editable != m_editable) {
        m_editable = editable;
        m_view->SetEditable(editable);
    }
    return S_OK;
}

// ---- browser operations ----

HRESULT AxWebBrowser::Navigate2(const wxString& url, int flags, const wxString& targetFrame) {
    // The blank document needs no engine: a view not yet made already holds it.
    if (!m_view && !m_viewMade && m_active && url == "about:blank" && targetFrame.empty()) {
        m_lostDocument = false;
        return S_OK;
    }
    if (!EnsureView()) return E_FAIL;
    m_windowAllowance = kWindowsPerUserAction;  // the client's load: a user action
    // The engine has no cache choice per load: the flags are accepted as they
    // are. A named frame of the page loads the address itself; without such a
    // frame the address loads in the view.
    if (!targetFrame.empty() && !m_lostDocument) {
        const wxString code = "(function(){var f=window.frames[" + wxString::FromUTF8(AxJsonQuote(targetFrame)) +
                              "];if(!f||f===window)return false;f.location.href=" +
                              wxString::FromUTF8(AxJsonQuote(url)) + ";return true;})()";
        AxVariant done;
        if (RunScript(code, &done) && done.vt == VT_BOOL && done.boolVal) return S_OK;
    }
    m_view->LoadURL(url);
    return S_OK;
}

HRESULT AxWebBrowser::GoBack() {
    if (!m_view || !m_view->CanGoBack()) return E_FAIL;
    m_view->GoBack();
    return S_OK;
}

HRESULT AxWebBrowser::GoForward() {
    if (!m_view || !m_view->CanGoForward()) return E_FAIL;
    m_view->GoForward();
    return S_OK;
}

HRESULT AxWebBrowser::GoHome() { return Navigate2("about:blank", 0, wxString()); }

HRESULT AxWebBrowser::GoSearch() { return E_NOTIMPL; }

HRESULT AxWebBrowser::Stop() {
    if (!m_view) return E_FAIL;
    m_view->Stop();
    return S_OK;
}

HRESULT AxWebBrowser::Refresh2(int level) {
    if (!m_view) return E_FAIL;
    m_view->Reload(level == 3 ? wxWEBVIEW_RELOAD_NO_CACHE : wxWEBVIEW_RELOAD_DEFAULT);
    return S_OK;
}

HRESULT AxWebBrowser::ExecWB(int cmd, int option) {
    if (!m_view) return E_FAIL;
    switch (cmd) {
        case OLECMDID_CUT: m_view->Cut(); break;
        case OLECMDID_COPY: m_view->Copy(); break;
        case OLECMDID_PASTE: m_view->Paste(); break;
        case OLECMDID_UNDO: m_view->Undo(); break;
        case OLECMDID_REDO: m_view->Redo(); break;
        case OLECMDID_SELECTALL: m_view->SelectAll(); break;
        case OLECMDID_CLEARSELECTION: m_view->ClearSelection(); break;
        case OLECMDID_DELETE: m_view->DeleteSelection(); break;
        default: return E_NOTIMPL;
    }
    return S_OK;
}

bool AxWebBrowser::HasDocument() const {
    // Before the view is made the blank document counts as shown.
    return (m_view || (m_active && !m_viewMade)) && !m_lostDocument;
}

void AxWebBrowser::TerminateWebProcess() {
    if (m_native->view) webkit_web_view_terminate_web_process(m_native->view);
}

// ---- scripts ----

bool AxWebBrowser::RunScript(const wxString& code, AxVariant* result) {
    if (!m_lostDocument && EnsureView() && !m_firstLoadDone) {
        // A view made just now: the script belongs in its blank document
        // (with the bridge), not in the engine's empty one before it.
        const std::shared_ptr<bool> alive = m_alive;
        const guint tick = g_timeout_add(5, WakeUp, nullptr);
        const gint64 deadline = g_get_monotonic_time() + kScriptTimeoutMs * 1000LL;
        while (*alive && m_view && !m_firstLoadDone && g_get_monotonic_time() < deadline)
            g_main_context_iteration(nullptr, TRUE);
        g_source_remove(tick);
        if (!*alive) return false;
    }
    if (!m_view || !m_native->view || m_lostDocument) return false;
    if (m_pageCallDepth > 0) {
        // The page waits for our answer: a script now would never finish.
        RunQueuedScript(code);
        return false;
    }
    auto wait = std::make_shared<ScriptWait>();
    const std::shared_ptr<bool> alive = m_alive;
    wxWeakRef<wxWebView> view(m_view);
    WebKitWebView* wv = m_native->view;
    g_object_ref(wv);  // the engine's view outlives a window destroyed meanwhile
    const wxScopedCharBuffer utf8 = code.utf8_str();
    webkit_web_view_evaluate_javascript(wv, utf8.data(), static_cast<gssize>(utf8.length()), nullptr, nullptr,
                                        nullptr, OnScriptFinished, new std::shared_ptr<ScriptWait>(wait));
    const guint tick = g_timeout_add(5, WakeUp, nullptr);
    const gint64 deadline = g_get_monotonic_time() + kScriptTimeoutMs * 1000LL;
    ++m_scriptWaits;
    while (!wait->done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    if (*alive) --m_scriptWaits;
    g_source_remove(tick);
    g_object_unref(wv);
    if (!*alive || !view || !wait->done || !wait->ok) return false;
    if (result && !AxVariantFromJson(wait->json, *result)) return false;
    return true;
}

void AxWebBrowser::RunQueuedScript(const wxString& code) {
    const std::shared_ptr<bool> alive = m_alive;
    m_view->CallAfter([this, alive, code] {
        if (!*alive || !m_native->view) return;
        const wxScopedCharBuffer utf8 = code.utf8_str();
        webkit_web_view_evaluate_javascript(m_native->view, utf8.data(), static_cast<gssize>(utf8.length()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
}

bool AxWebBrowser::CallFunction(const wxString& name, const std::vector<wxString>& args) {
    if (!AxIsScriptIdentifier(name)) return false;
    std::string call = std::string(name.utf8_str()) + "(";
    for (size_t k = 0; k < args.size(); ++k) {
        if (k) call += ",";
        call += AxJsonQuote(args[k]);
    }
    call += ")";
    const std::string fn(name.utf8_str());
    const std::string code = "(function(){try{if(typeof " + fn + "!=='function')return false;" + call +
                             ";return true;}catch(e){return false;}})()";
    AxVariant r;
    if (!RunScript(wxString::FromUTF8(code), &r)) return false;
    return r.vt == VT_BOOL && r.boolVal != 0;
}

bool AxWebBrowser::LoadHtml(const wxString& html) {
    if (!EnsureView()) return false;
    m_lostDocument = false;
    m_windowAllowance = kWindowsPerUserAction;  // the client's load: a user action
    m_view->SetPage(html, "about:blank");
    return true;
}

bool AxWebBrowser::SetCharset(const wxString& charset) {
    if (!EnsureView() || !m_native->view) return false;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    webkit_web_view_set_custom_charset(m_native->view, charset.empty() ? nullptr : static_cast<const char*>(charset.utf8_str()));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
}

void AxWebBrowser::ShowFindDialog() {
    if (!m_view) return;
    class FindDialog : public wxFindReplaceDialog {
    public:
        FindDialog(wxWindow* parent, wxWebView* view) : m_view(view) {
            // Created once the data it points to exists.
            Create(parent, &m_data, "Find");
            Bind(wxEVT_FIND, &FindDialog::OnFind, this);
            Bind(wxEVT_FIND_NEXT, &FindDialog::OnFind, this);
            Bind(wxEVT_FIND_CLOSE, [this](wxFindDialogEvent&) {
                if (m_view) m_view->Find(wxString());
                Destroy();
            });
        }

    private:
        void OnFind(wxFindDialogEvent& e) {
            if (!m_view) return;
            int flags = wxWEBVIEW_FIND_WRAP | wxWEBVIEW_FIND_HIGHLIGHT_RESULT;
            if (e.GetFlags() & wxFR_MATCHCASE) flags |= wxWEBVIEW_FIND_MATCH_CASE;
            if (e.GetFlags() & wxFR_WHOLEWORD) flags |= wxWEBVIEW_FIND_ENTIRE_WORD;
            if (!(e.GetFlags() & wxFR_DOWN)) flags |= wxWEBVIEW_FIND_BACKWARDS;
            m_view->Find(e.GetFindString(), flags);
        }
        wxFindReplaceData m_data{wxFR_DOWN};
        wxWeakRef<wxWebView> m_view;
    };
    (new FindDialog(wxGetTopLevelParent(m_view), m_view))->Show();
}

// ---- events ----

bool AxWebBrowser::FireBeforeNavigate2(const wxString& url, const wxString& target) {
    AxVariant urlV = AxVariant::Bstr(url), flagsV = AxVariant::I4(0), targetV = AxVariant::Bstr(target);
    AxVariant postV, headersV = AxVariant::Bstr(wxString());
    VARIANT_BOOL cancel = VARIANT_FALSE;
    AxVariant disp;
    disp.vt = VT_DISPATCH;
    disp.pdispVal = this;
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Ref(VT_BOOL, &cancel),    AxVariant::Ref(VT_VARIANT, &headersV),
                AxVariant::Ref(VT_VARIANT, &postV),  AxVariant::Ref(VT_VARIANT, &targetV),
                AxVariant::Ref(VT_VARIANT, &flagsV), AxVariant::Ref(VT_VARIANT, &urlV),
                disp};
    FireEvent(DISPID_BEFORENAVIGATE2, p);
    return cancel != VARIANT_FALSE;
}

void AxWebBrowser::FireUrlEvent(DISPID dispid, const wxString& url) {
    AxVariant urlV = AxVariant::Bstr(url);
    AxVariant disp;
    disp.vt = VT_DISPATCH;
    disp.pdispVal = this;
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Ref(VT_VARIANT, &urlV), disp};
    FireEvent(dispid, p);
}

void AxWebBrowser::FireTextEvent(DISPID dispid, const wxString& text) {
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Bstr(text)};
    FireEvent(dispid, p);
}

void AxWebBrowser::FireNoArgs(DISPID dispid) {
    DISPPARAMS p;
    FireEvent(dispid, p);
}

void AxWebBrowser::FireProgress(int progress, int max) {
    DISPPARAMS p;
    p.rgvarg = {AxVariant::I4(max), AxVariant::I4(progress)};
    FireEvent(DISPID_PROGRESSCHANGE, p);
}

void AxWebBrowser::OnNavigating(wxWebViewEvent& e) {
    const std::shared_ptr<bool> alive = m_alive;
    const bool cancel = FireBeforeNavigate2(e.GetURL(), e.GetTarget());
    if (!*alive) return;
    if (cancel) e.Veto();
}

void AxWebBrowser::OnNavigated(wxWebViewEvent& e) {
    m_lostDocument = false;
    FireUrlEvent(DISPID_NAVIGATECOMPLETE2, e.GetURL());
}

void AxWebBrowser::OnLoaded(wxWebViewEvent& e) {
    m_firstLoadDone = true;
    const std::shared_ptr<bool> alive = m_alive;
    // A failed page has no document of its own: its error page is announced instead.
    if (!m_failedUrl.empty() && e.GetURL() == m_failedUrl) m_failedUrl.clear();
    else FireUrlEvent(DISPID_DOCUMENTCOMPLETE, e.GetURL());
    if (*alive) FireNoArgs(DISPID_DOWNLOADCOMPLETE);
}

void AxWebBrowser::OnPageFailed(const wxString& url) {
    if (!m_view) return;
    m_failedUrl = url;
    ShowErrorPage(url);
}

void AxWebBrowser::ShowErrorPage(const wxString& url) {
    // Once the engine has finished with the page, announce the engine's error
    // page the way handlers know it, so they may load their own instead.
    const std::shared_ptr<bool> alive = m_alive;
    m_view->CallAfter([this, alive, url] {
        if (!*alive) return;
        const bool cancel = FireBeforeNavigate2("res://shdoclc.dll/navcancl.htm#" + url, wxString());
        if (!*alive || cancel) return;
        wxString shown = url;
        shown.Replace("&", "&amp;");
        shown.Replace("<", "&lt;");
        shown.Replace(">", "&gt;");
        LoadHtml("<!doctype html><title>The page cannot be displayed</title><h3>The page cannot be displayed</h3><p>" +
                 shown + "</p>");
    });
}

void AxWebBrowser::OnTitle(wxWebViewEvent& e) { FireTextEvent(DISPID_TITLECHANGE, e.GetString()); }

void AxWebBrowser::OnNewWindow(wxWebViewEvent& e) {
    if (AdmitEngineWindow(e.GetURL())) HandleNewWindow(e.GetURL());
}

void AxWebBrowser::OnMainFrameCommitted(const wxString& url) { m_committed = url; }

bool AxWebBrowser::AdmitEngineWindow(const wxString& url) {
    // Judged now, against the document the engine has committed: by the time
    // the window opens that may have changed.
    AxPageCaller caller;
    caller.document = caller.committed = m_committed;
    AxWindowAnswer verdict = AxWindowAnswer::kRefuse;
    return AdmitNewWindow(caller, url, true, &verdict);
}

void AxWebBrowser::OnCreateRequest(const wxString& url) {
    if (!m_view || !AdmitEngineWindow(url)) return;
    // The engine is inside its own call: answer once it has returned.
    const std::shared_ptr<bool> alive = m_alive;
    m_view->CallAfter([this, alive, url] {
        if (*alive) HandleNewWindow(url);
    });
}

bool AxWebBrowser::AdmitNewWindow(const AxPageCaller& caller, const wxString& url, bool viaEngine,
                                  AxWindowAnswer* answer) {
    // A page may open web pages and local files in a new window, never
    // script or inline documents: those would run in the new window with the
    // client's bridge, whoever asked for them.
    const wxString lower = url.Lower();
    if (!(lower.StartsWith("http://") || lower.StartsWith("https://") || lower.StartsWith("file:") ||
          lower == "about:blank")) {
        wxLogWarning("Refused a page's request to open a window at a '%s' address.", lower.BeforeFirst(':'));
        *answer = AxWindowAnswer::kRefuse;
        return false;
    }
    AxClientSite* site = GetClientSite();
    *answer = site ? site->AnswerWindowRequest(caller, url, viaEngine) : AxWindowAnswer::kOpen;
    if (*answer != AxWindowAnswer::kOpen) return false;
    if (m_windowAllowance <= 0) {
        wxLogWarning("Refused a page's request to open more windows than one user action allows.");
        *answer = AxWindowAnswer::kRefuse;
        return false;
    }
    --m_windowAllowance;
    return true;
}

void AxWebBrowser::HandleNewWindow(const wxString& url) {
    AxDispatch* target = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    DISPPARAMS p;
    p.rgvarg = {AxVariant::Ref(VT_BOOL, &cancel), AxVariant::Ref(VT_DISPATCH, &target)};
    const std::shared_ptr<bool> alive = m_alive;
    FireEvent(DISPID_NEWWINDOW2, p);
    if (!*alive || cancel) return;
    if (target) {
        if (auto* other = dynamic_cast<AxWebBrowser*>(target)) other->Navigate2(url, 0, wxString());
        return;
    }
    // Nobody took the window: hand web addresses to the desktop's browser.
    if (url.StartsWith("http://") || url.StartsWith("https://")) wxLaunchDefaultBrowser(url);
}

void AxWebBrowser::LoseDocument() {
    if (m_lostDocument) return;
    m_lostDocument = true;
    FireNoArgs(DISPID_ONQUIT);
}

void AxWebBrowser::OnWebProcessGone() {
    if (!m_view) return;
    // The page's process ended (it crashed, or the engine ended it for what
    // the page did): the window stays, with an error page for the document.
    // Only the client or a page allowed to close its window ends the document.
    ShowErrorPage(m_committed);
}

void AxWebBrowser::OnMouseTarget(const wxString& link) { FireTextEvent(DISPID_STATUSTEXTCHANGE, link); }

void AxWebBrowser::OnProgressNotify(double progress) {
    if (progress >= 1.0) FireProgress(-1, 10000);
    else FireProgress(static_cast<int>(progress * 10000), 10000);
}

// ---- the page bridge ----

bool AxWebBrowser::AnswerBridge(const wxString& kind, bool fromTop, const wxString& document,
                                const std::string& payload, wxString& answer) {
    nlohmann::json parts = nlohmann::json::parse(payload, nullptr, false);
    if (parts.is_discarded() || !parts.is_array()) {
        answer = "0Malformed call.";
        return true;
    }
    auto text = [&](size_t i) -> wxString {
        if (i >= parts.size() || !parts[i].is_string()) return wxString();
        return wxString::FromUTF8(parts[i].get_ref<const std::string&>());
    };
    const std::shared_ptr<bool> alive = m_alive;
    // Requests are judged by the document that makes them: the one the
    // engine committed, whatever load may be on its way meanwhile.
    AxPageCaller caller;
    caller.document = document;
    caller.committed = m_committed;
    caller.top = fromTop;
    AxClientSite* site = GetClientSite();
    if (kind == "open") {
        const wxString url = text(0);
        AxWindowAnswer verdict = AxWindowAnswer::kRefuse;
        if (AdmitNewWindow(caller, url, false, &verdict)) {
            m_view->CallAfter([this, alive, url] {
                if (*alive) HandleNewWindow(url);
            });
        }
        answer = verdict == AxWindowAnswer::kLeaveToEngine ? "1engine" : "1";
        return true;
    }
    if (kind == "close") {
        if (fromTop && (!site || site->MayPageClose(caller))) {
            m_view->CallAfter([this, alive] {
                if (*alive) LoseDocument();
            });
        } else if (fromTop) {
            wxLogWarning("Refused a page's request to close its window.");
        }
        answer = "1";
        return true;
    }
    if (kind != "call" || !fromTop || parts.empty() || !parts[0].is_string()) {
        answer = "0The client refused the call.";
        return true;
    }
    const wxString name = text(0);
    AxDispatch* external = site ? site->GetExternal() : nullptr;
    DISPID id = DISPID_UNKNOWN;
    // The site asks who calls while it looks the name up and runs it.
    const AxPageCaller* outer = m_caller;
    m_caller = &caller;
    if (!external || FAILED(external->GetIDsOfNames(name, &id))) {
        m_caller = outer;
        answer = "0Object doesn't support property or method '" + name + "'";
        return true;
    }
    DISPPARAMS p;
    for (size_t k = parts.size(); k-- > 1;) {  // last argument first
        AxVariant v;
        if (!AxVariantFromJson(parts[k].dump(), v)) v.vt = VT_NULL;
        p.rgvarg.push_back(v);
    }
    AxVariant result;
    ++m_pageCallDepth;
    HRESULT hr;
    try {
        hr = external->Invoke(id, DISPATCH_METHOD, p, &result);
    } catch (const std::exception& e) {
        // Nothing may unwind through the engine: the page gets the failure.
        wxLogError("A page call to '%s' failed: %s", name, e.what());
        hr = DISP_E_EXCEPTION;
    }
    if (!*alive) return false;
    m_caller = outer;
    --m_pageCallDepth;
    if (FAILED(hr)) {
        answer = wxString::Format("0The call failed (0x%08X).", static_cast<unsigned>(hr));
        return true;
    }
    AxVariant s;
    answer = "1" + (SUCCEEDED(VariantChangeType(&s, &result, 0, VT_BSTR)) ? s.bstrVal.text : wxString());
    return true;
}

wxString AxWebBrowser::BridgeScript() const {
    // Runs before page script in the top frame. Everything the bridge needs
    // is captured now, so a page that replaces prompt or JSON later cannot see
    // or forge bridge messages. Every message names the calling document's
    // own address (the location object cannot be replaced by the page). A
    // window the client will not open through the bridge is left to the
    // engine's own window.open and its pop-up rules.
    wxString js = R"JS((function () {
  "use strict";
  var tag = "\u0001talvix-bridge:" + "@SECRET@" + ":";
  var ask = window.prompt.bind(window);
  var quote = JSON.stringify;
  var Err = Error;
  var Url = URL;
  var isTop = window.top === window;
  var where = isTop ? ":top:" : ":sub:";
  var loc = window.location;
  var engineOpen = window.open;
  function prim(v) {
    var t = typeof v;
    if (v === null || v === undefined) return null;
    if (t === "string" || t === "number" || t === "boolean") return v;
    return "" + v;
  }
  function send(kind, parts) {
    var text = "[";
    for (var i = 0; i < parts.length; i++) text += (i ? "," : "") + quote(prim(parts[i]));
    text += "]";
    var answer = ask(tag + kind + where + loc.href, text);
    if (answer === null) throw new Err("The client refused the call.");
    var rest = "";
    for (var k = 1; k < answer.length; k++) rest += answer[k];
    if (answer[0] === "1") return rest;
    throw new Err(rest);
  }
  if (isTop) {
    var ext = new Proxy(Object.create(null), {
      get: function (target, name) {
        if (typeof name !== "string") return undefined;
        return function () {
          var parts = [name];
          for (var i = 0; i < arguments.length; i++) parts[parts.length] = arguments[i];
          return send("call", parts);
        };
      }
    });
    try {
      Object.defineProperty(window, "external", { value: ext, configurable: false, enumerable: true, writable: false });
    } catch (e) {}
  }
  window.open = function (url, name) {
    var target = "about:blank";
    if (url !== undefined && url !== null && ("" + url) !== "") {
      try { target = "" + new Url("" + url, document.baseURI); } catch (e) { target = "" + url; }
    }
    if (send("open", [target, name === undefined ? "" : name]) === "engine") return engineOpen.apply(window, arguments);
    return null;
  };
  window.close = function () { send("close", []); };
})();)JS";
    js.Replace("@SECRET@", wxString::FromAscii(m_secret.c_str()));
    return js;
}
