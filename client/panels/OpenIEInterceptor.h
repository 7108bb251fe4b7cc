#pragma once
// The "OpenIE" hook of the work area.
#include <type_traits>

#include <wx/weakref.h>

#include "DaxMainWorkPanel.h"
#include "Interceptor.h"

/// Opens the hook's address in the work area while the panel lives. The
/// panel owns it and registers it once; a run after the panel went passes on.
class OpenIEInterceptor : public Interceptor {
public:
    explicit OpenIEInterceptor(DaxMainWorkPanel* panel);
    int intercept(DefaultInterceptorPoint* point) override;

private:
    wxWeakRef<DaxMainWorkPanel> m_panel;
};
