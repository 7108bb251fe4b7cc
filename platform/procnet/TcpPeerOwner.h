#pragma once
// Which user owns the far end of a loopback TCP connection.
#include <string>

#include <netinet/in.h>
#include <sys/types.h>

namespace procnet {

/// Looks in a /proc/net/tcp style table for the socket whose local end is
/// `peer` and whose remote end is `self` (the connecting client's side of an
/// accepted connection) and stores its owner in `*uid`. False when no such
/// line exists.
bool FindTcpOwner(const std::string& table, const sockaddr_in& self, const sockaddr_in& peer, uid_t* uid);

/// The owner of the peer of the accepted socket `fd`, from /proc/net/tcp.
/// False when it cannot be found (then the peer must be refused).
bool TcpPeerOwner(int fd, uid_t* uid);

}  // namespace procnet
