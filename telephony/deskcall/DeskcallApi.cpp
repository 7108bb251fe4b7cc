// The exported functions of the desk-phone library.
#include "deskcall.h"

#include "CallLib.h"
#include "DeskcallLogic.h"
#include "HostCallbacks.h"
#include "KoltTunnel.h"
#include "TunnelSocket.h"

namespace {
// Null until initDeskcall has run, which is why DPXLogout tests it.
TunnelSocket* g_socket = nullptr;  // set by initDeskcall; DPXLogout closes it

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
}  // namespace

CDeskcall::CDeskcall() = default;
CDeskcall& CDeskcall::operator=(const CDeskcall&) { return *this; }

extern "C" {
int nDeskcall = 0;

// The peer is set before the socket opens. The local address text is what lets GetCallLib build
// the client, so the client is requested last; asked any earlier on a first start, it would be
// null.
void initDeskcall(const wxString& host, unsigned short port, const wxString& localAddress) {
    g_socket = TunnelSocket::GetInstance();
    g_socket->SetPeer(host, port);
    g_socket->Open();
    KoltTunnel::GetInstance().SetLocalAddress(Utf8(localAddress).c_str());
    DeskcallLogic::GetInstance().GetCallLib();
}

int DPXLogin() {
    CallLib* client = DeskcallLogic::GetInstance().GetCallLib();
    // Without a client the answer is 0.
    return client ? static_cast<int>(client->login()) : 0;
}

void DPXLogout() {
    // Logout comes before the close because the tunnel writes through this socket, and a closed
    // one carries nothing.
    if (CallLib* client = DeskcallLogic::GetInstance().GetCallLib()) client->logout();
    if (g_socket) g_socket->Close();
}

void DPXMakeCall(const wxString& number) {
    if (number.empty()) return;
    DeskcallLogic::GetInstance().MakeCall(Utf8(number));
}

void DPXConfCall(const wxString& first, const wxString& second) {
    // For "101" and "102" the logic gets "101;102".
    DeskcallLogic::GetInstance().ConfCall(Utf8(first + ";" + second));
}

void DPXTakeCall() {}
void DPXClearCall() {}

DPXPhoneStateCallback SetDPXPhoneIDLE(DPXPhoneStateCallback callback) {
    // Answers the callback just stored, not the one it replaces.
    return HostCallbacks::Get().lineIdle = callback;
}

DPXPhoneStateCallback SetDPXPhoneBUSY(DPXPhoneStateCallback callback) {
    return HostCallbacks::Get().lineBusy = callback;
}

DPXPhoneInfoCallback SetPhoneInfo(DPXPhoneInfoCallback callback) { return HostCallbacks::Get().contact = callback; }

int fnDeskcall() { return 42; }
}
