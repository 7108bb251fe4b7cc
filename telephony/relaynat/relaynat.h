#pragma once
// The relay library's exports: the socket layer with its scheduler, the
// tunnel client and the signal and media relays. All with C linkage.
#include "XtlSocket.h"

#include <cstdint>

extern "C" {

/// A scheduler callback: (socket, event kind). -1 asks the scheduler to
/// unregister and close the socket.
typedef int (*XtlCallback)(int sock, int kind);

/// Event kinds of a registration.
enum { XTL_EVENT_READ = 1, XTL_EVENT_ACCEPT = 8, XTL_EVENT_CONNECTED = 16 };

/// One registration, as GetXtlRbHead hands it out.
struct XtlRbNode {
    int sock;
    int kind;
    XtlCallback callback;
    void* user;
    XtlRbNode* next;
};

// Socket layer additions of the relay library.
int xtlClean();
int xtlTcpListen(int sock, int backlog);
int xtlAccept(int sock, XtlAddress* peer);
int xtlBlock(int sock);
int xtlUnblock(int sock);

// Registration list and scheduler.
int xtlRegister(int sock, int kind, XtlCallback callback, void* user);
int xtlUnregister(int sock, int kind);
int xtlCloseAllCon();
int xtlUnregisterAllExcept(const int* socks, int count);
int xtlIncluded(int sock, const int* socks, int count);
int xtlDump();
XtlRbNode* GetXtlRbHead();
unsigned long StartxtlScheEngine();
void ClosextlScheEngine();

// Tunnel client.
int tcspcInit(const char* host, uint16_t port);
int tcspcConnect();
int tcspcRegister();
int tcspcReRegister();
int tcspcTunnelReceiver(int sock, int kind);
int tcspcParserMsg(const uint8_t* message, int length);
int tcspcDeliverMsg(const uint8_t* message, int length);
int tcspcBuildTcpSigMsg(XtlAddress endpoint, uint16_t handle, const uint8_t* payload, uint8_t* out, int* length);
int tcspcBuildUdpSigMsg(XtlAddress endpoint, const uint8_t* payload, uint8_t* out, int* length);
int tcspcNotifyTcpSigTunnelIn(XtlAddress endpoint, uint16_t handle, const uint8_t* data, int length);
int tcspcNotifyUdpSigTunnelIn(XtlAddress endpoint, const uint8_t* data, int length);
int tcspcCreateTcpConn(XtlAddress endpoint, uint16_t proxyId);
int tcspcCreateTcpConnResponse(int sock, uint16_t proxyId, uint16_t result);
int tcspcCloseTcpConn(int handle);
int tcspcCloseTcpConnResponse(uint16_t handle, uint16_t result);
int tcspcHostToIp(const char* host, char* ipText);
int isRegistered();
typedef void (*RelayRegisterCallback)();
RelayRegisterCallback RegisterCallback(RelayRegisterCallback callback);
int closeTunnelSocket();

// Signal and media relay.
const char* GetLocalHostIp();
int mrInit();
int mrMediaReceiver();
int mrMediaSignalReceiver();
int mrMediaCtrlReceiver();
int mrMediaTunnelIn(int sock, const uint8_t* datagram, int length, XtlAddress endpoint);
int mrMediaTunnelOut(int sock, const uint8_t* message, int length);
int mrSendProbe();
int mrStartMediaProbe(unsigned periodMs);
int mrMediaNat(uint16_t value, uint16_t callMode);
int closeMediaSocket();
int CloseAllCurrentConn();
}
