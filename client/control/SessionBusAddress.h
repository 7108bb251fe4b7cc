#pragma once
// Where the automation server and its callers find the session bus.
#include <string>

namespace talvix::automation {

/// The session bus's address: `DBUS_SESSION_BUS_ADDRESS`, else the socket
/// `$XDG_RUNTIME_DIR/bus` when it exists; empty when there is neither. No
/// bus is ever started for the client.
std::string SessionBusAddress();

}  // namespace talvix::automation
