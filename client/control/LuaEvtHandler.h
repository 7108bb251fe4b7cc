#pragma once
// The script bridge: installed Lua scripts answer the client's named hooks.
#include <memory>
#include <vector>

#include <wx/event.h>

class JabberEvent;
namespace luahost {
class LuaHost;
}
namespace talvix::scripts {
struct ScriptLink;
class ScriptInterceptor;
}  // namespace talvix::scripts

/// Owns the script state, registers the script-backed hooks and the
/// functions offered to scripts, runs "extensions/todomsg.wx.lua" of the
/// install folder when built and "extensions/loginsucc.wx.lua" after the
/// first successful sign-in of the process. The host builds one on the GUI
/// thread after SetDaxApp and before the top frame, and destroys it when the
/// client quits. Script output and script errors are dropped.
class LuaEvtHandler : public wxEvtHandler {
public:
    LuaEvtHandler();
    /// Runs the script's "OnCloseLua", leaves the event centre and the hooks
    /// (raised later, they answer as if no script were there).
    ~LuaEvtHandler() override;
    LuaEvtHandler(const LuaEvtHandler&) = delete;
    LuaEvtHandler& operator=(const LuaEvtHandler&) = delete;

    /// Where script output and script errors go: nowhere.
    void OnLua(const wxString& text);
    /// The first time only: runs "extensions/loginsucc.wx.lua".
    void OnLoginSuccess(JabberEvent& event);
    /// Kept for the host's exit path; does nothing.
    void OnExit(wxCommandEvent& event);

    /// The path of script `name` in the install folder's "extensions".
    static wxString ScriptPath(const wxString& name);
    luahost::LuaHost& Host() { return *m_host; }
    bool IsFirstLoginDone() const { return m_firstLoginDone; }

private:
    void InitInterceptors();
    void RunScript(const wxString& name);

    std::unique_ptr<luahost::LuaHost> m_host;
    bool m_firstLoginDone = false;
    std::shared_ptr<talvix::scripts::ScriptLink> m_link;
    std::vector<std::shared_ptr<talvix::scripts::ScriptInterceptor>> m_interceptors;
};
