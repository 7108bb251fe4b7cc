#pragma once
// An automation object: what one automation client created. All objects
// share the one client of the process and differ only in their sinks.
#include <map>
#include <memory>
#include <string>

#include <ConnectionPoint.h>
#include <TalvixInterfaces.h>

class SniffingEvtHandler;
class TalvixClientWXEvtHandler;

class AutomationBrowserCtrl;

class CTalvixClient : public comlite::ITalvixClient {
public:
    using HRESULT = comlite::HRESULT;
    using BStr = comlite::BStr;

    /// Holds one module lock for the object's life. Makes the object's event
    /// bridge and event tap, which report to its sinks until it ends.
    CTalvixClient();
    ~CTalvixClient() override;
    CTalvixClient(const CTalvixClient&) = delete;
    CTalvixClient& operator=(const CTalvixClient&) = delete;

    /// The connection point of the client's events.
    comlite::ConnectionPoint<comlite::ITalvixClientEvent>& Events() { return m_events; }

    HRESULT Login(const BStr& account, const BStr& password, long mode, long* result) override;
    HRESULT Quit(long force, long* result) override;
    HRESULT ShowMainFrame(long show) override;
    HRESULT SetServer(const BStr& address, long port) override;
    HRESULT OpenChat(const BStr& rooms, long* count) override;
    HRESULT CloseChat(const BStr& rooms, long* count) override;
    HRESULT ControlChatWindow(const BStr& command, long* result) override;
    HRESULT SetProxy(const BStr& document) override;
    HRESULT ControlMainWindow(const BStr& command, long* result) override;
    HRESULT SendMessage(const BStr& messages, long* count) override;
    HRESULT IsLoggedIn(long* loggedIn) override;
    HRESULT BeginPortal(long kind) override;
    HRESULT BeginPortalTo(long kind, const BStr& receivers) override;
    HRESULT AddMessageType(const BStr& document, long* count) override;
    HRESULT DeleteMessageType(const BStr& uri) override;
    HRESULT CheckFileExists(const BStr& path, long* unused) override;
    HRESULT GetMyName(BStr* name) override;
    HRESULT BeginPortalExFrom(long kind, const BStr& receivers, long check) override;
    HRESULT SendMessageSimple(const BStr& text, bool editable) override;
    HRESULT SendMessageTo(const BStr& text, bool editable, const BStr& receivers) override;
    HRESULT SendBroadcastTo(const BStr& text, const BStr& receivers) override;
    HRESULT ShowMessageHistory(const BStr& sender, const BStr& receiver, const BStr& chatType) override;
    HRESULT GetBatchState(const BStr& userNames, BStr* state) override;
    HRESULT GetBrowserCtrl(const BStr& label, wxString* control) override;
    HRESULT GetPasswordMd5(BStr* digest) override;
    HRESULT GetRealURL(const BStr& key, BStr* address) override;
    HRESULT GetUserName(BStr* userName) override;
    HRESULT GetPassword(BStr* password) override;

    /// The object's bus path; browser objects are named after it.
    void SetObjectPath(const std::string& path) { m_path = path; }
    /// A browser object this object handed out (by its path), or null.
    AutomationBrowserCtrl* FindBrowser(const std::string& path);
    /// Forgets a browser object; false when it is unknown.
    bool ReleaseBrowser(const std::string& path);

private:
    class LoginRltHandle;

    comlite::ConnectionPoint<comlite::ITalvixClientEvent> m_events;
    std::unique_ptr<TalvixClientWXEvtHandler> m_bridge;
    std::unique_ptr<SniffingEvtHandler> m_tap;
    std::string m_path;
    unsigned m_lastBrowser = 0;
    std::map<std::string, std::unique_ptr<AutomationBrowserCtrl>> m_browsers;  // by path
};
