/*
 * Opens the context's address in the work panel and returns 1; without a live panel, a context or
 * an address it hands the run on to the point and returns that result.
 */
#include "OpenIEInterceptor.h"

#include "BrowserAddress.h"
#include "DaxMainWorkPanel.h"
#include "DefaultInterceptorPoint.h"
#include "InterceptorContext.h"

OpenIEInterceptor::OpenIEInterceptor(DaxMainWorkPanel* panel) : m_panel(panel) {}

int OpenIEInterceptor::intercept(DefaultInterceptorPoint* point) {
    InterceptorContext* context = point->getContext();
    if (m_panel && context && !context->GetStrParam().empty()) {
        // The address list shows the form the page asked for, not its password.
        const wxString address = context->GetStrParam();
        const wxArrayString kept = context->GetArrParam();
        // Without a kept form the address itself is used for both.
        m_panel->OpenFilledUrl(BrowserAddress::Filled{address, kept.empty() ? address : kept[0]});
        return 1;
    }
    return point->execute();
}
