#pragma once
// One run of a named hook.
#include <memory>
#include <vector>

#include <wx/string.h>

class Interceptor;
class InterceptorContext;

/// The interception point handed to each handler of a hook. It owns the
/// context until it is destroyed, so a caller that builds a point itself
/// can read the handlers' results back through getContext().
class DefaultInterceptorPoint {
public:
    /// Takes the handlers registered under `name` now, and owns `context` (may be null).
    DefaultInterceptorPoint(const wxString& name, InterceptorContext* context);
    ~DefaultInterceptorPoint();
    DefaultInterceptorPoint(const DefaultInterceptorPoint&) = delete;
    DefaultInterceptorPoint& operator=(const DefaultInterceptorPoint&) = delete;

    /// Runs the next handler that has not run; 0 when none is left.
    int execute();
    InterceptorContext* getContext() const { return m_context.get(); }
    const wxString& getName() const { return m_name; }

private:
    wxString m_name;
    std::unique_ptr<InterceptorContext> m_context;
    std::vector<std::shared_ptr<Interceptor>> m_handlers;  // kept alive for the run
    size_t m_next = 0;
};
