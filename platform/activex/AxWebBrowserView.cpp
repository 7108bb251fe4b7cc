// The engine's view of the browser control: made on first need, wired to the
// engine's signals, placed and taken down with the control's activation.
#include "AxWebBrowser.h"

#include <wx/webview.h>
#include <wx/window.h>

#include "AxWebBrowserNative.h"

namespace {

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

// Runs before every handler of any view's "decide-policy", the toolkit's
// (which raises the navigation event) among them: tells the browser whether
// the navigation it is about to announce is a link the user clicked.
gboolean OnDecidePolicy(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    if (count < 3 || !G_VALUE_HOLDS_OBJECT(&values[0]) || !G_VALUE_HOLDS_OBJECT(&values[1])) return TRUE;
    if (g_value_get_enum(&values[2]) != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return TRUE;
    auto* decision = WEBKIT_NAVIGATION_POLICY_DECISION(g_value_get_object(&values[1]));
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const bool clicked = action && webkit_navigation_action_get_navigation_type(action) ==
                                       WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                         webkit_navigation_action_is_user_gesture(action);
    static_cast<AxWebBrowser*>(data)->OnNavigationAction(g_value_get_object(&values[0]), clicked);
    return TRUE;  // stays for the next decision
}

// A press in the view is a user action: it renews the page's window allowance.
gboolean OnViewButtonPress(GtkWidget*, GdkEvent* event, gpointer data) {
    gdouble x = 0, y = 0;
    if (!gdk_event_get_root_coords(event, &x, &y)) x = y = -1;
    static_cast<AxWebBrowser*>(data)->OnPointerPress(wxPoint(static_cast<int>(x), static_cast<int>(y)));
    return FALSE;
}

gboolean OnViewKeyPress(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<AxWebBrowser*>(data)->OnKeyPress();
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

}  // namespace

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
    // The toolkit's own handler decides first and tells nothing of the
    // action: learn it from an emission hook, which runs before handlers.
    m_native->policySignal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    m_native->policyHook = g_signal_add_emission_hook(m_native->policySignal, 0, OnDecidePolicy, this, nullptr);
    m_native->handlers.push_back(g_signal_connect(wv, "load-changed", G_CALLBACK(OnLoadChanged), this));
    m_native->handlers.push_back(g_signal_connect(wv, "button-press-event", G_CALLBACK(OnViewButtonPress), this));
    m_native->handlers.push_back(g_signal_connect(wv, "key-press-event", G_CALLBACK(OnViewKeyPress), this));
    // Windows a page opens without a user action stay blocked by the engine.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(wv), FALSE);
    m_native->handlers.push_back(g_signal_connect(wv, "script-dialog", G_CALLBACK(AxBridgePrompt), this));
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

void AxWebBrowser::PrepareEngineContext() {
    // The first view's creation pays for the context: a third of its time,
    // on the GUI thread, at the sign-in's start.
    webkit_web_context_get_default();
}

const void* AxWebBrowser::NativeView() const { return m_native->view; }

void AxWebBrowser::TerminateWebProcess() {
    if (m_native->view) webkit_web_view_terminate_web_process(m_native->view);
}
