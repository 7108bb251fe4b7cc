#pragma once
// The handlers registered under a hook name (inside the core).
#include <memory>
#include <vector>

#include <wx/string.h>

class Interceptor;

namespace chatkernel {
/// The handlers of `name` now, in registration order. Each copy holds a
/// share of a handler registered with shared ownership, so a run keeps its
/// handlers alive to its end; a handler registered by raw pointer is not owned.
std::vector<std::shared_ptr<Interceptor>> InterceptorsOf(const wxString& name);
}  // namespace chatkernel
