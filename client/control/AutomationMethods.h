#pragma once
// Calls a method of the automation interface from its bus form.
#include <gio/gio.h>

#include <TalvixInterfaces.h>

namespace talvix::automation {

/// Runs `method` on `client` with the bus `arguments`; answers the reply
/// tuple (result code first, then the outs), or null for an unknown method.
GVariant* CallClientMethod(comlite::ITalvixClient& client, const char* method, GVariant* arguments);

}  // namespace talvix::automation
