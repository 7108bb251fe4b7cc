#pragma once
// What the browser control's sources share about the WebKit side: the
// engine's view behind the toolkit's one, and the bridge pieces the view
// wires up.
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "AxWebBrowser.h"

struct AxWebBrowser::Native {
    WebKitWebView* view = nullptr;  // owned by the wxWebView
    std::vector<gulong> handlers;
    guint policySignal = 0;   // "decide-policy" of every web view
    gulong policyHook = 0;    // our emission hook on it, 0 without

    void Disconnect() {
        if (policyHook) g_signal_remove_emission_hook(policySignal, policyHook);
        policyHook = 0;
        if (!view) return;
        for (gulong h : handlers)
            if (g_signal_handler_is_connected(view, h)) g_signal_handler_disconnect(view, h);
        handlers.clear();
        view = nullptr;
    }
};

/// Answers the page bridge's prompts; a page's own prompts go on to the engine.
gboolean AxBridgePrompt(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer browser);
/// A fresh secret for one view's bridge.
std::string AxNewBridgeSecret();
