#pragma once
// The command socket of the softphone: one client of this user on
// 127.0.0.1:8889, its frames dispatched in order, events and states written
// back from any thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sipagent {

inline constexpr uint16_t kCommandPort = 8889;
/// The most bytes taken from the socket at once.
inline constexpr size_t kReceiveChunk = 512;

/// Listens on 127.0.0.1:`port`, accepts the first client owned by this user
/// (others are closed and listening goes on), closes the listening socket,
/// runs ReceiveLoop and returns when the client is gone. Answers false when
/// the server could not start.
bool RunCommandServer(uint16_t port = kCommandPort);

/// Receives chunks from the client and dispatches them until it is gone.
void ReceiveLoop(int fd);

/// Reassembles frames from one chunk and runs each command under the command lock.
void DispatchChunk(const uint8_t* chunk, size_t length);

/// Writes the whole buffer on the command connection under the send lock;
/// answers the bytes sent, 0 for a null buffer or no connection, or -errno.
int SendToClient(const uint8_t* bytes, size_t length);

/// An event frame (kind 4); a null text is sent as " ".
void SendEventFrame(int code, const char* text);
/// A state frame (kind 25).
void SendStateFrame(int state);
void SendEvent(int code, const char* text);
void SendState(int state);

/// Ends the command connection from any thread: the receive loop then ends.
void CloseCommandConnection();

/// The host name's first IPv4 address, dotted ("" when there is none).
std::string GetLocalAddressText();

/// Where frames go instead of a socket (tests of the dispatcher); null
/// restores the socket.
using FrameSink = void (*)(const uint8_t* bytes, size_t length);
void SetFrameSink(FrameSink sink);

}  // namespace sipagent

namespace phoneimpl {
/// The event and state callbacks that InitPhone registers with the centre.
void onPhoneEvent(int code, const char* text);
void onPhoneState(int state);
}  // namespace phoneimpl
