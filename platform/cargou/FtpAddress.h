#pragma once
// Building the address of an uploaded file in the FTP store.
#include <string>

namespace cargou {

/// Whether `url` names an ftp or ftps address (scheme ignoring case) with a host.
bool IsFtpAddress(const std::string& url);

/// Whether `url` uses implicit TLS (ftps://).
bool IsImplicitTls(const std::string& url);

/// `remoteName` percent-encoded (everything but unreserved characters) and
/// joined to the address's path with exactly one "/".
std::string JoinRemoteName(const std::string& url, const std::string& remoteName);

}  // namespace cargou
