// Scripts the client runs in the browser control's page, waiting for the
// answer while the event loop keeps running.
#include "AxWebBrowser.h"

#include <memory>

#include <wx/webview.h>

#include "AxWebBrowserNative.h"

namespace {

// How long a script call waits for the page's answer. The window keeps
// working meanwhile (the wait runs the event loop), and a busy desktop can
// keep the web process from answering for many seconds.
constexpr int kScriptTimeoutMs = 30000;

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
