#pragma once
// The desk-phone tunnel's UDP endpoint: port 5610 on every interface,
// readiness delivered through the host's event loop.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/thread.h>

class TunnelSocket : public wxEvtHandler {
public:
    static constexpr unsigned short kLocalPort = 5610;

    static TunnelSocket* GetInstance();
    ~TunnelSocket() override;

    /// The desk-phone service: every datagram goes there, and only
    /// datagrams from there are taken.
    void SetPeer(const wxString& host, unsigned short port);
    void Open();
    void Close();
    bool IsOpen() const { return m_socket != nullptr; }
    /// True when the datagram went out.
    bool Send(const uint8_t* bytes, size_t length);

private:
    TunnelSocket();
    void OnSocketEvent(wxSocketEvent& event);
    void OpenLocked();
    void CloseLocked();
    /// True when `from` is the peer's address and port.
    bool IsFromPeer(const wxIPV4address& from) const;

    wxIPV4address m_local;
    wxIPV4address m_peer;
    bool m_hasPeer = false;
    std::unique_ptr<wxDatagramSocket> m_socket;
    wxMutex m_socketLock;

    wxDECLARE_EVENT_TABLE();
};
