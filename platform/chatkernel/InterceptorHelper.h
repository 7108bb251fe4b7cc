#pragma once
// Raising named hooks.
#include <wx/string.h>

class InterceptorContext;

/// Runs named hooks. Safe from any thread.
class InterceptorHelper {
public:
    InterceptorHelper() = default;
    InterceptorHelper(const InterceptorHelper&) {}
    InterceptorHelper& operator=(const InterceptorHelper&) { return *this; }
    virtual ~InterceptorHelper() = default;

    /// Runs the hook without context; 0 when no handler is registered.
    static int execute(const wxString& name);
    /// Runs the hook with `context`, which is released after the run; 0 when
    /// no handler is registered.
    static int execute(const wxString& name, InterceptorContext* context);
};
