#pragma once
// Events of the plug-in SDK.
#include <wx/event.h>

class cbPlugin;

/// An event about one plug-in.
class CodeBlocksEvent : public wxCommandEvent {
public:
    explicit CodeBlocksEvent(wxEventType type = wxEVT_NULL, int id = 0, cbPlugin* plugin = nullptr)
        : wxCommandEvent(type, id), m_plugin(plugin) {}
    CodeBlocksEvent(const CodeBlocksEvent& other) = default;

    wxEvent* Clone() const override { return new CodeBlocksEvent(*this); }
    cbPlugin* GetPlugin() const { return m_plugin; }
    void SetPlugin(cbPlugin* plugin) { m_plugin = plugin; }

private:
    cbPlugin* m_plugin;
};

/// A plug-in was attached; posted to the SDK's frame.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cbEVT_PLUGIN_ATTACHED, CodeBlocksEvent);
