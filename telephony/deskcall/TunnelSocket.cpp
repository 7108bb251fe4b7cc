/*
 * Owns the UDP socket that carries tunnel records. Open binds the local port, Send writes to the
 * configured peer, and input events from the wxWidgets loop are read, checked against that peer
 * and handed to KoltTunnel. SetPeer must succeed first, since without a peer nothing is sent or
 * accepted.
 */
#include "TunnelSocket.h"

#include "KoltTunnel.h"

namespace {
constexpr int kSocketEventId = 1100;
constexpr size_t kReadBufferSize = 8192;
}  // namespace

wxBEGIN_EVENT_TABLE(TunnelSocket, wxEvtHandler)
    EVT_SOCKET(kSocketEventId, TunnelSocket::OnSocketEvent)
wxEND_EVENT_TABLE()

TunnelSocket* TunnelSocket::GetInstance() {
    static TunnelSocket* instance = new TunnelSocket;  // lives while the library is loaded
    return instance;
}

TunnelSocket::TunnelSocket() {
    m_local.AnyAddress();
    m_local.Service(kLocalPort);
}

TunnelSocket::~TunnelSocket() { Close(); }

void TunnelSocket::SetPeer(const wxString& host, unsigned short port) {
    // If the host name fails to resolve, the port is not set and there is no peer.
    m_hasPeer = m_peer.Hostname(host) && m_peer.Service(port);
}

void TunnelSocket::Open() {
    wxMutexLocker lock(m_socketLock);
    // A socket already held is replaced, so a second start begins afresh.
    CloseLocked();
    OpenLocked();
}

// The caller must hold the socket lock; wxMutex is not recursive by default, so taking it again
// here would block.
void TunnelSocket::OpenLocked() {
    m_socket = std::make_unique<wxDatagramSocket>(m_local, wxSOCKET_NOWAIT);
    m_socket->SetEventHandler(*this, kSocketEventId);
    m_socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG);
    m_socket->Notify(true);
    // A failed open leaves no socket, so IsOpen and Send answer false.
    if (!m_socket->IsOk()) CloseLocked();
}

void TunnelSocket::Close() {
    wxMutexLocker lock(m_socketLock);
    CloseLocked();
}

void TunnelSocket::CloseLocked() {
    if (!m_socket) return;
    m_socket->Notify(false);
    m_socket->Close();
    m_socket.reset();
}

bool TunnelSocket::Send(const uint8_t* bytes, size_t length) {
    if (!m_socket || !m_hasPeer) return false;
    m_socket->SendTo(m_peer, bytes, static_cast<wxUint32>(length));
    if (!m_socket->Error()) return true;
    // An invalid socket is replaced for later sends; this datagram is not repeated and the answer
    // stays false.
    if (m_socket->LastError() == wxSOCKET_INVSOCK) {
        wxMutexLocker lock(m_socketLock);
        CloseLocked();
        OpenLocked();
    }
    return false;
}

bool TunnelSocket::IsFromPeer(const wxIPV4address& from) const {
    return m_hasPeer && from.IPAddress() == m_peer.IPAddress() && from.Service() == m_peer.Service();
}

void TunnelSocket::OnSocketEvent(wxSocketEvent& event) {
    if (event.GetSocketEvent() != wxSOCKET_INPUT) return;
    uint8_t buffer[kReadBufferSize];
    size_t count = 0;
    bool failed = true;
    wxIPV4address from;
    {
        // The lock covers only the read. It is released before Receive, because a channel that
        // sends while handling the payload may need it in Send to reopen the socket.
        wxMutexLocker lock(m_socketLock);
        if (!m_socket) return;
        m_socket->RecvFrom(from, buffer, sizeof buffer);
        failed = m_socket->Error();
        count = m_socket->LastCount();
    }
    // Only the service may open call windows or report lines.
    if (failed || !IsFromPeer(from)) return;
    KoltTunnel::GetInstance().Receive(buffer, count);
}
