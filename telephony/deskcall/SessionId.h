#pragma once
// Session ids of the calls this library places.
#include <string>

/// A new braced identifier, "{XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX}" (the
/// third group in lower case). Should none be had, the previous one.
std::string NewSessionId();
