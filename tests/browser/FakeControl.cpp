/*
 * Publishes a small type description and answers calls by member id, so that a host can be driven
 * with known members and values. GetClassInfo declares one interface for calls and one for events,
 * and Invoke must accept what the first declares. Invoke saves the raw call in public fields
 * before it acts on it, and the Fire methods send events the other way through FireEvent. Argument
 * lists run last first in both directions. Tests find the newest instance through a file-level
 * pointer that the constructor and destructor maintain.
 */
#include "FakeControl.h"

namespace {
// Not an owner. It is null before the first control exists and again once the newest one is
// destroyed, even if an older one still lives.
FakeControl* g_last = nullptr;

// names holds the member's own name first, then one name per parameter in declaration order, so it
// is one longer than params: "Add", "a", "b" for two parameters.
AxFuncDesc Fn(DISPID id, AxInvokeKind kind, AxElemDesc ret, std::vector<wxString> names,
              std::vector<AxElemDesc> params = {}) {
    AxFuncDesc f;
    f.memid = id;
    f.invkind = kind;
    f.ret = ret;
    f.names = std::move(names);
    f.params = std::move(params);
    return f;
}
// Also used for return types, which therefore carry PARAMFLAG_FIN as well.
AxElemDesc In(VARTYPE vt) { return AxElemDesc{vt, VT_EMPTY, PARAMFLAG_FIN}; }
// The outer type is VT_PTR and the pointed-to type goes in the second field.
AxElemDesc Ref(VARTYPE vt, uint16_t flags) { return AxElemDesc{VT_PTR, vt, flags}; }
}  // namespace

void FakeControl::Register() {
    AxRegisterControlClass(kClassId, kProgId, [] { return std::make_unique<FakeControl>(); });
}

FakeControl* FakeControl::Last() { return g_last; }

FakeControl::FakeControl() { g_last = this; }

FakeControl::~FakeControl() {
    // An older control may die after a newer one was made; the check keeps the pointer to the
    // newer one.
    if (g_last == this) g_last = nullptr;
}

std::vector<AxTypeInfo> FakeControl::GetClassInfo() const {
    AxTypeInfo disp;
    disp.iid = "{FA4E0000-0000-0000-0000-000000000002}";
    disp.implFlags = IMPLTYPEFLAG_FDEFAULT;
    const AxElemDesc none{VT_VOID, VT_EMPTY, 0};
    // A getter and a setter are separate entries sharing one id. Count has no setter, Name has no
    // getter, and the setter of Text is declared as PROPERTYPUTREF.
    disp.funcs = {
        Fn(M_ADD, INVOKE_FUNC, In(VT_I4), {"Add", "a", "b"}, {In(VT_I4), In(VT_I4)}),
        Fn(M_SWAP, INVOKE_FUNC, none, {"Swap", "x", "y"},
           {Ref(VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOUT), Ref(VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOUT)}),
        Fn(M_NOTE, INVOKE_FUNC, In(VT_BSTR), {"Note", "text"}, {In(VT_BSTR)}),
        Fn(P_VISIBLE, INVOKE_PROPERTYGET, In(VT_BOOL), {"Visible"}),
        Fn(P_VISIBLE, INVOKE_PROPERTYPUT, none, {"Visible", "v"}, {In(VT_BOOL)}),
        Fn(P_COUNT, INVOKE_PROPERTYGET, In(VT_I4), {"Count"}),
        Fn(P_NAME, INVOKE_PROPERTYPUT, none, {"Name", "v"}, {In(VT_BSTR)}),
        Fn(P_FLAG, INVOKE_PROPERTYGET, In(VT_BOOL), {"Flag"}),
        Fn(P_WHEN, INVOKE_PROPERTYGET, In(VT_DATE), {"When"}),
        Fn(P_TEXT, INVOKE_PROPERTYGET, In(VT_BSTR), {"Text"}),
        Fn(P_TEXT, INVOKE_PROPERTYPUTREF, none, {"Text", "v"}, {In(VT_BSTR)}),
    };
    AxTypeInfo events;
    events.iid = "{FA4E0000-0000-0000-0000-000000000003}";
    events.implFlags = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
    events.funcs = {
        Fn(E_CHANGED, INVOKE_FUNC, none, {"Changed", "Text", "Count"}, {In(VT_BSTR), In(VT_I4)}),
        Fn(E_ASK, INVOKE_FUNC, none, {"Ask", "Question", "Cancel"},
           {In(VT_BSTR), Ref(VT_BOOL, PARAMFLAG_FIN | PARAMFLAG_FOUT)}),
        Fn(E_WIDE, INVOKE_FUNC, none, {"Wide", "p1", "p2"}, {In(VT_I4), In(VT_I4)}),
    };
    return {disp, events};
}

HRESULT FakeControl::Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) {
    // Recorded before the switch, so calls that fail or name an unknown member are seen too.
    m_lastMemid = memid;
    m_lastFlags = flags;
    // A copy, so it keeps the order in which the arguments came even when M_SWAP exchanges them
    // below.
    m_lastArgs = params.rgvarg;
    m_lastNamed = params.rgdispidNamedArgs;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const bool get = (flags & DISPATCH_PROPERTYGET) != 0;
    // Maps the written position to the reversed list: with two arguments, arg(0) is rgvarg[1]. The
    // index must be below the size, so callers check the count first.
    auto arg = [&](size_t i) -> AxVariant& { return params.rgvarg[params.rgvarg.size() - 1 - i]; };
    switch (memid) {
        case M_ADD: {
            if (params.cArgs() != 2) return DISP_E_BADPARAMCOUNT;
            AxVariant a, b;
            if (FAILED(VariantChangeType(&a, &arg(0), 0, VT_I4)) || FAILED(VariantChangeType(&b, &arg(1), 0, VT_I4)))
                return DISP_E_TYPEMISMATCH;
            if (result) *result = AxVariant::I4(a.lVal + b.lVal);
            return S_OK;
        }
        case M_SWAP: {
            if (params.cArgs() != 2) return DISP_E_BADPARAMCOUNT;
            // Exchanges the entries in the caller's own params, which is how the new values get
            // back.
            std::swap(arg(0), arg(1));
            return S_OK;
        }
        case M_NOTE:
            if (result) *result = AxVariant::Bstr("noted:" + (params.cArgs() ? arg(0).bstrVal.text : wxString()));
            return S_OK;
        case P_VISIBLE:
            if (put) {
                m_visible = params.rgvarg.at(0).boolVal != 0;
                return S_OK;
            }
            if (get && result) *result = AxVariant::Bool(m_visible);
            return S_OK;
        case P_COUNT:
            if (get && result) *result = AxVariant::I4(m_count);
            return S_OK;
        case P_NAME:
            if (put) m_name = params.rgvarg.at(0).bstrVal.text;
            return S_OK;
        case P_FLAG:
            // Passes the stored m_flag through unchanged, -1 by default, where AxVariant::Bool
            // would take a plain bool.
            if (result) {
                result->Clear();
                result->vt = VT_BOOL;
                result->boolVal = m_flag;
            }
            return S_OK;
        case P_WHEN:
            if (result) *result = AxVariant::Date(45000.5);  // 2023-03-15 12:00
            return S_OK;
        case P_TEXT:
            // put is true for both kinds of property put, so the declared put by reference lands
            // here.
            if (put) m_text = params.rgvarg.at(0).bstrVal.text;
            else if (result) *result = AxVariant::Bstr(m_text);
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT FakeControl::OnAmbientPropertyChange(DISPID) {
    ++m_ambientChanges;
    return S_OK;
}

void FakeControl::FireChanged(const wxString& text, int count) {
    DISPPARAMS p;
    // Count goes first because the list is reversed; the declared order is Text, Count.
    p.rgvarg = {AxVariant::I4(count), AxVariant::Bstr(text)};
    FireEvent(E_CHANGED, p);
}

bool FakeControl::FireAsk(const wxString& question) {
    VARIANT_BOOL cancel = VARIANT_FALSE;
    DISPPARAMS p;
    // The variant points at the local cancel, so a handler has to run before FireEvent returns for
    // its answer to count.
    p.rgvarg = {AxVariant::Ref(VT_BOOL, &cancel), AxVariant::Bstr(question)};
    FireEvent(E_ASK, p);
    return cancel != VARIANT_FALSE;
}

// Neither the number nor the types of the arguments are checked against the declaration, so lists
// longer or shorter than declared can be sent.
void FakeControl::FireRaw(DISPID id, std::vector<AxVariant> argsLastFirst) {
    DISPPARAMS p;
    p.rgvarg = std::move(argsLastFirst);
    FireEvent(id, p);
}
