// The page bridge: window.external, window.open and window.close of the top
// frame reach the client as prompts that carry the view's secret.
#include "AxWebBrowser.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

#include <wx/log.h>
#include <wx/webview.h>

#include <nlohmann/json.hpp>

#include "AxWebBrowserNative.h"

namespace {

constexpr const char kBridgeTag[] = "\x01talvix-bridge:";

bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t k = 0; k < a.size(); ++k) diff |= static_cast<unsigned char>(a[k] ^ b[k]);
    return diff == 0;
}

}  // namespace

std::string AxNewBridgeSecret() {
    // From the kernel itself: no descriptor a started process could inherit.
    unsigned char bytes[32] = {};
    size_t done = 0;
    while (done < sizeof bytes) {
        const ssize_t n = getrandom(bytes + done, sizeof bytes - done, 0);
        if (n > 0) done += static_cast<size_t>(n);
        else if (errno != EINTR) break;
    }
    if (done < sizeof bytes) {
        std::random_device device;  // a kernel without the call: the device, closed at once
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) s += hex[b & 15];
    return s;
}

gboolean AxBridgePrompt(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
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
