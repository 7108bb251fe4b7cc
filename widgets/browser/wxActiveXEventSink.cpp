/*
 * Turns a control's event call into a wxActiveXEvent for the host window's parent. The member id
 * leads to the description in the host's event table, which supplies the name, the parameter names
 * and the way of delivery. Events with out parameters are handled before Invoke returns, the
 * others are queued.
 */
#include "wxActiveXEventSink.h"

#include "wxActiveX.h"
#include "wxActiveXVariant.h"

HRESULT wxActiveXEventSink::Invoke(DISPID dispid, uint16_t flags, DISPPARAMS& params, AxVariant* result) {
    // Events arrive as method calls; property access has no meaning on a sink.
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return E_NOTIMPL;
    auto it = m_activeX->m_eventMemberIds.find(dispid);
    if (it == m_activeX->m_eventMemberIds.end() || it->second < 0 ||
        it->second >= static_cast<int>(m_activeX->m_events.size()))
        return S_OK;
    const wxActiveX::FuncX& func = m_activeX->m_events[it->second];
    wxEventType type;
    if (!wxFindActiveXEventType(dispid, func.name, &type)) return S_OK;  // no window asked for it

    wxActiveXEvent event;
    event.SetEventType(type);
    event.SetId(m_activeX->GetId());
    event.Params().SetName(func.name);
    const size_t argc = params.rgvarg.size();
    const size_t n = std::min(func.params.size(), argc);
    for (size_t k = 0; k < n; ++k) {
        wxVariant v;
        // Arguments come last one first: with two of them, rgvarg[1] belongs to params[0].
        ConvertVariantToWx(params.rgvarg[n - 1 - k], v);
        v.SetName(func.params[k].name);
        event.Params().Append(v);
    }
    wxWindow* parent = m_activeX->GetParent();
    if (!parent) return S_OK;
    if (func.hasOut) {
        // Handlers answer the control through the out parameters: deliver now.
        parent->ProcessWindowEvent(event);
        for (size_t k = 0; k < n; ++k) {
            if (func.params[k].IsOut()) ConvertWxToVariant(event[static_cast<int>(k)], params.rgvarg[n - 1 - k]);
        }
    } else {
        // Queueing clones the event, so the handler runs later on a copy with its own parameters.
        parent->GetEventHandler()->AddPendingEvent(event);
    }
    return S_OK;
}
