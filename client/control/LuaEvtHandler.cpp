/*
 * Connects the installed Lua scripts to the running client. The constructor builds the script
 * state, publishes it through the shared link, registers the interceptors and the script
 * functions, and only then runs the first script. From there a raised hook travels from its
 * interceptor through the link to the host and into Lua. The first login event runs a second
 * script on the same host, and the destructor takes the parts down again, starting with the
 * script's own closing call.
 */
#include "LuaEvtHandler.h"

#include <wx/filename.h>

#include "DaxJabberEventCenter.h"
#include "FoundationFiles.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "LuaHost.h"
#include "ScriptFunctions.h"
#include "ScriptInterceptors.h"

using talvix::scripts::ScriptLink;

// The host is the first member built and both callbacks capture this, so text may arrive before
// the other members exist; OnLua must not touch them.
LuaEvtHandler::LuaEvtHandler()
    : m_host(std::make_unique<luahost::LuaHost>([this](const wxString& text) { OnLua(text); },
                                                [this](const wxString& text) { OnLua(text); })),
      m_link(std::make_shared<ScriptLink>()) {
    // Set before the hooks are registered, because an interceptor that finds a null host here
    // proceeds without asking the script.
    m_link->host = m_host.get();
    InitInterceptors();
    // The script's top-level code may call these functions, so they have to be globals before it
    // runs.
    RegisterScriptFunctions(*m_host);
    RunScript("todomsg.wx.lua");
    Bind(jabEVT_JABBER_LOGIN_SUCCESS, &LuaEvtHandler::OnLoginSuccess, this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "LuaEvtHandler",
                                                  "jabEVT_JABBER_LOGIN_SUCCESS");
}

LuaEvtHandler::~LuaEvtHandler() {
    // Called while the link is still set, so hooks raised during the script's cleanup can still
    // reach it.
    m_host->Call("OnCloseLua", {}, 0);
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    m_link->host = nullptr;  // a run under way keeps its interceptor, which then proceeds
    // Name and pointer must match what InitInterceptors registered.
    for (const auto& interceptor : m_interceptors) UnRegisterInterceptor(interceptor->HookName(), interceptor.get());
}

void LuaEvtHandler::InitInterceptors() {
    m_interceptors = {
        std::make_shared<ParseIqInterceptor>(m_link),
        std::make_shared<TipOnLeftClickInterceptor>(m_link),
        std::make_shared<DaxFrmMainOnIconButtonInterceptor>(m_link),
        std::make_shared<DaxFrmMainCreateInterceptor>(m_link),
        std::make_shared<DealSystemMessageInterceptor>(m_link),
        std::make_shared<GetWorkModeInterceptor>(m_link),
        std::make_shared<CanCreateSubGroupInterceptor>(m_link),
        std::make_shared<GetDefaultOrgTabPanelInterceptor>(m_link),
        std::make_shared<IsNewCustomerOrgTabPanelInterceptor>(m_link),
        std::make_shared<FilterInsertDepartItemInterceptor>(m_link),
        std::make_shared<GetMainWorkDefaultLoadUrlInterceptor>(m_link),
        std::make_shared<WebClientAppendUrlTypeInterceptor>(m_link),
        std::make_shared<OnWebClientComeInterceptor>(m_link),
        std::make_shared<GetVideoProviderInterceptor>(m_link),
        std::make_shared<GetHistoryViewOptionsInterceptor>(m_link),
        std::make_shared<GetLoginModeInterceptor>(m_link),
        std::make_shared<GetUserVcardFieldInterceptor>(m_link),
        std::make_shared<GetCustomerVcardFieldInterceptor>(m_link),
    };
    for (const auto& interceptor : m_interceptors) RegisterInerceptor(interceptor->HookName(), interceptor);
}

wxString LuaEvtHandler::ScriptPath(const wxString& name) {
    // With install folder /opt/app and name a.lua the result is /opt/app/extensions/a.lua.
    wxFileName path(daxfoundation::GetInstallFolder(), name);
    path.AppendDir("extensions");
    return path.GetFullPath();
}

void LuaEvtHandler::RunScript(const wxString& name) {
    // Scripts come from the install folder only, never the current folder.
    m_host->RunFile(ScriptPath(name), daxfoundation::GetInstallFolder());
}

void LuaEvtHandler::OnLua(const wxString&) {}

void LuaEvtHandler::OnLoginSuccess(JabberEvent& event) {
    // Skipped before the early return, so other handlers see repeated logins too.
    event.Skip();
    if (m_firstLoginDone) return;
    // Set before the run, so a login event dispatched while the script executes cannot start it a
    // second time.
    m_firstLoginDone = true;
    RunScript("loginsucc.wx.lua");
}

void LuaEvtHandler::OnExit(wxCommandEvent&) {}
