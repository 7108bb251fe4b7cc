#pragma once
// A handler of a named hook, and its registration.
#include <memory>

#include <wx/string.h>

class DefaultInterceptorPoint;

/// Runs when its hook is raised. It reads the arguments from the point's
/// context (null for a hook raised by name alone), may write results back,
/// and answers its own integer, or passes the run on with point->execute().
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual int intercept(DefaultInterceptorPoint* point) = 0;
};

/// Records `interceptor` (not owned) under `name`; handlers of one name run
/// in registration order. A handler registered twice under a name is refused.
bool RegisterInerceptor(const wxString& name, Interceptor* interceptor);
/// Records `interceptor` under `name` with a share of its ownership: a run
/// under way on another thread keeps it alive after it is unregistered.
bool RegisterInerceptor(const wxString& name, std::shared_ptr<Interceptor> interceptor);
/// Removes the registration; the owner calls it before destroying the handler.
bool UnRegisterInterceptor(const wxString& name, Interceptor* interceptor);
/// Removes every registration of `interceptor`.
void UnRegisterInterceptor(Interceptor* interceptor);
