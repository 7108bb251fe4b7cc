#pragma once
// The handlers registered under a hook name (inside the core).
#include <vector>

#include <wx/string.h>

class Interceptor;

namespace chatkernel {
/// The handlers of `name` now, in registration order.
std::vector<Interceptor*> InterceptorsOf(const wxString& name);
}  // namespace chatkernel
