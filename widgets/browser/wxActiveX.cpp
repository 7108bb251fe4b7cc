/*
 * Hosts one control in a wx window and drives it through dispatch calls. Construction creates the
 * control, reads its class information into description tables, then attaches the site and
 * activates the control. Access by name looks a member up in those tables and passes its id to the
 * control's Invoke, with values converted between wxVariant and VARIANT on the way. Events travel
 * the other way: sinks connected while the tables are read find their descriptions in the event
 * table. The name and id maps hold indexes into vectors that only grow until the destructor clears
 * them.
 */
#include "wxActiveX.h"

#include <stdexcept>

#include <wx/dcclient.h>

#include "AxWebBrowser.h"
#include "wxActiveXEventSink.h"
#include "wxActiveXSite.h"
#include "wxActiveXVariant.h"

namespace {
[[noreturn]] void Throw(const wxString& message) { throw std::runtime_error(std::string(message.mb_str())); }

// For a pointer or a safe array the type kept is that of the element, because conversions need it;
// the wrapper survives only as a flag. A VT_PTR whose refVt is VT_BSTR gives isPtr true and vt
// VT_BSTR.
wxActiveX::ArgX MakeArg(const AxElemDesc& d, const wxString& name) {
    wxActiveX::ArgX a;
    a.attributes = d.paramFlags;
    a.isPtr = d.vt == VT_PTR;
    a.isSafeArray = d.vt == VT_SAFEARRAY;
    a.vt = (a.isPtr || a.isSafeArray) ? d.refVt : d.vt;
    a.name = name;
    return a;
}
}  // namespace

wxBEGIN_EVENT_TABLE(wxActiveX, wxWindow)
    EVT_SIZE(wxActiveX::OnSize)
    EVT_PAINT(wxActiveX::OnPaint)
    EVT_SET_FOCUS(wxActiveX::OnSetFocus)
    EVT_KILL_FOCUS(wxActiveX::OnKillFocus)
wxEND_EVENT_TABLE()

wxActiveX::wxActiveX(wxWindow* parent, REFCLSID clsid, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style, name) {
    // This runs inside the constructor, so a question from the control that reaches a virtual such
    // as PageWindowRequest gets this class's answer, even when a derived class overrides it.
    CreateActiveX(clsid, style);
}

wxActiveX::wxActiveX(wxWindow* parent, const wxString& progId, wxWindowID id, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style, name) {
    CreateActiveX(progId, style);
}

wxActiveX::~wxActiveX() {
    if (m_control) {
        // Connections go first, so that shutting the control down raises no events into a window
        // that is being destroyed. The site is detached last, after the control has been
        // deactivated and closed.
        for (uint32_t cookie : m_connections) m_control->Unadvise(cookie);
        m_connections.clear();
        m_control->InPlaceDeactivate();
        m_control->Close();
        m_control->SetClientSite(nullptr);
    }
    m_events.clear();
    m_eventMemberIds.clear();
    m_props.clear();
    m_propNames.clear();
    m_methods.clear();
    m_methodNames.clear();
    // The control's view is a child window that wx destroys after us; the
    // control itself no longer listens to it.
    m_control.reset();
    // The control was handed bare pointers to the sinks and the site, so both must live until the
    // control has been released.
    m_sinks.clear();
    m_clientSite.reset();
}

void wxActiveX::CreateActiveX(const wxString& progId, long style) {
    AxWebBrowser::RegisterClass();
    CLSID clsid;
    if (!AxClsidFromProgId(progId, &clsid.id)) return;  // no control: the window stays empty
    CreateActiveX(clsid, style);
}

// The steps depend on their order. The type tables are read, and the event sinks connected, before
// the site is set and the control activated, so events raised during activation already find a
// sink and a description.
void wxActiveX::CreateActiveX(REFCLSID clsid, long style) {
    AxWebBrowser::RegisterClass();
    m_clientSite = std::make_unique<wxActiveXSite>(this);
    // Two style bits switch things off: 0x4 the 3D border, 0x8 the scroll bars. A style of 0 keeps
    // both, 0xC drops both. They are set before the control can ask for them through GetHostInfo.
    m_clientSite->SetShow3DBorder(!(style & 0x4));
    m_clientSite->SetShowScrollBars(!(style & 0x8));
    m_control = AxCreateControl(clsid.id);
    // Without a control the tables stay empty, so a later lookup by name throws, while calls by
    // member id do nothing.
    if (!m_control) return;
    GetTypeInfo();
    m_control->SetClientSite(m_clientSite.get());
    const wxSize sz = GetClientSize();
    m_control->InPlaceActivate();
    // A window that has no area yet is skipped here; OnSize passes the rectangle on once there is
    // one.
    if (sz.x > 0 && sz.y > 0) m_control->SetObjectRects(0, 0, sz.x, sz.y);
}

void wxActiveX::GetTypeInfo() {
    if (!m_control) return;
    for (const AxTypeInfo& ti : m_control->GetClassInfo()) {
        const bool isDefault = (ti.implFlags & IMPLTYPEFLAG_FDEFAULT) != 0;
        const bool isSource = (ti.implFlags & IMPLTYPEFLAG_FSOURCE) != 0;
        // A default source interface marked as vtable is left out, because the sink receives
        // events only through its dispatch Invoke. Such an interface gets neither flag, and the
        // overload below returns without recording it.
        const bool defEventSink = isDefault && isSource && !(ti.implFlags & IMPLTYPEFLAG_FDEFAULTVTABLE);
        const bool defInterface = isDefault && !isSource;
        GetTypeInfo(ti, defInterface, defEventSink);
    }
}

// Turns one interface description into table entries: the default interface fills the methods and
// properties, the default event source fills the events and gets a sink. Interfaces that are not
// dispatch, or are neither of the two, leave the tables alone.
void wxActiveX::GetTypeInfo(const AxTypeInfo& ti, bool defInterface, bool defEventSink) {
    if (!ti.isDispatch) return;
    if (defEventSink) {
        auto sink = std::make_unique<wxActiveXEventSink>(this, ti.iid);
        // The sink is kept only if the control accepted it; otherwise it is destroyed at the end
        // of this block. The event descriptions are recorded in both cases.
        if (SUCCEEDED(ConnectAdvise(ti.iid, sink.get()))) m_sinks.push_back(std::move(sink));
    }
    if (!defInterface && !defEventSink) return;
    for (const AxFuncDesc& fd : ti.funcs) {
        FuncX func;
        func.name = fd.names.empty() ? wxString() : fd.names.front();
        func.memid = fd.memid;
        func.retType = MakeArg(fd.ret, wxString());
        // Parameter names follow the function's own name when it is given.
        const size_t first = fd.names.size() > fd.params.size() ? 1 : 0;
        for (size_t k = 0; k < fd.params.size(); ++k) {
            // With two names for one parameter, first is 1 and params[0] takes names[1]. Once the
            // names run out, the remaining parameters get an empty one.
            const wxString pname = first + k < fd.names.size() ? fd.names[first + k] : wxString();
            ArgX a = MakeArg(fd.params[k], pname);
            // A pointer parameter sets hasOut even without the out flag. For events this alone
            // forces immediate delivery; values are still written back only for parameters whose
            // IsOut holds.
            if (a.IsOut() || a.isPtr) func.hasOut = true;
            func.params.push_back(a);
        }
        if (defInterface) {
            if (fd.invkind == INVOKE_FUNC) {
                m_methods.push_back(func);
                // When a name occurs twice, the later method wins the lookup by name, and the
                // earlier one stays reachable by index.
                m_methodNames[func.name.Lower()] = static_cast<int>(m_methods.size()) - 1;
                continue;
            }
            // Reading and writing a property are described by separate functions of the same name,
            // which meet here in one PropX. If the getter comes first it creates the entry and
            // fills type; the setter then finds that entry and fills arg.
            auto it = m_propNames.find(func.name.Lower());
            int index;
            if (it == m_propNames.end()) {
                PropX p;
                p.name = func.name;
                p.memid = func.memid;
                m_props.push_back(p);
                index = static_cast<int>(m_props.size()) - 1;
                m_propNames[func.name.Lower()] = index;
            } else {
                index = it->second;
            }
            // The reference is taken only after the push_back above, which may move the elements
            // of the vector.
            PropX& prop = m_props[index];
            if (fd.invkind == INVOKE_PROPERTYGET) {
                prop.type = func.retType;
            } else if ((fd.invkind == INVOKE_PROPERTYPUT || fd.invkind == INVOKE_PROPERTYPUTREF) &&
                       !func.params.empty()) {
                prop.arg = func.params.front();
                prop.putByRef = fd.invkind == INVOKE_PROPERTYPUTREF;
            }
        } else {
            m_events.push_back(func);
            m_eventMemberIds[func.memid] = static_cast<int>(m_events.size()) - 1;
        }
    }
}

// The sink is not owned here: the caller has to keep it alive until the destructor has dropped the
// connection by its cookie.
HRESULT wxActiveX::ConnectAdvise(const wxString& iid, AxDispatch* sink) {
    if (!m_control) return E_FAIL;
    uint32_t cookie = 0;
    const HRESULT hr = m_control->Advise(iid, sink, &cookie);
    if (SUCCEEDED(hr)) m_connections.push_back(cookie);
    return hr;
}

HRESULT wxActiveX::AmbientPropertyChanged(DISPID dispid) {
    if (!m_control) return S_FALSE;
    return m_control->OnAmbientPropertyChange(dispid);
}

// Refusing the name makes the site answer E_NOTIMPL, so the page finds no external methods until a
// derived class overrides this.
bool wxActiveX::JScriptCheck(const wxString& name) { return false; }

wxString wxActiveX::JScriptProcess(const wxString& name, wxArrayString& args) { return wxString(); }

void wxActiveX::OnSize(wxSizeEvent& event) {
    const wxSize sz = GetClientSize();
    if (sz.x < 1 && sz.y < 1) return;
    if (m_control) m_control->SetObjectRects(0, 0, sz.x, sz.y);
}

void wxActiveX::OnPaint(wxPaintEvent& event) {
    // The paint DC has to be created even when nothing is drawn: on Windows it marks the area as
    // painted, and without it the paint request would keep coming back.
    wxPaintDC dc(this);
    if (m_control) return;  // the control's view paints itself
    // A window without control shows red, as it always has.
    dc.SetBrush(*wxRED_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const wxSize sz = GetSize();
    dc.DrawRectangle(0, 0, sz.x, sz.y);
}

void wxActiveX::OnSetFocus(wxFocusEvent& event) {
    // Keys go to the page: hand the focus on to the control's view.
    if (m_control) {
        for (wxWindow* child : GetChildren()) {
            // Only the first visible child gets the focus; a hidden one would swallow the keys.
            if (child->IsShown()) {
                child->SetFocus();
                break;
            }
        }
    }
    // Skipping lets the default focus handling of wx run as well.
    event.Skip();
}

void wxActiveX::OnKillFocus(wxFocusEvent& event) { event.Skip(); }

// ---- properties and methods ----

const wxActiveX::PropX& wxActiveX::GetPropDesc(int index) const {
    if (index < 0 || index >= GetPropCount()) Throw("Property index out of bounds");
    return m_props[index];
}

const wxActiveX::PropX& wxActiveX::GetPropDesc(const wxString& name) const {
    auto it = m_propNames.find(name.Lower());
    if (it == m_propNames.end()) Throw("property <" + name + "> not found");
    return m_props[it->second];
}

const wxActiveX::FuncX& wxActiveX::GetMethodDesc(int index) const {
    if (index < 0 || index >= GetMethodCount()) Throw("Method index out of bounds");
    return m_methods[index];
}

const wxActiveX::FuncX& wxActiveX::GetMethodDesc(const wxString& name) const {
    auto it = m_methodNames.find(name.Lower());
    if (it == m_methodNames.end()) Throw("method <" + name + "> not found");
    return m_methods[it->second];
}

void wxActiveX::SetPropW(DISPID memid, VARIANT& value) {
    if (!m_control) return;
    DISPPARAMS p;
    p.rgvarg = {value};
    // Dispatch convention wants the new value of a property put to be named DISPID_PROPERTYPUT.
    p.rgdispidNamedArgs = {DISPID_PROPERTYPUT};
    m_control->Invoke(memid, DISPATCH_PROPERTYPUT, p, nullptr);
}

void wxActiveX::SetPropW(const wxString& name, const wxVariant& value) {
    const PropX& prop = GetPropDesc(name);
    if (!prop.CanSet()) Throw("property <" + name + "> is readonly");
    VARIANT v;
    // The type is set before the conversion because ConvertWxToVariant reads its target type from
    // the destination. With a declared VT_I4 the string "12" arrives as the number 12.
    v.vt = prop.arg.vt;
    ConvertWxToVariant(value, v);
    SetPropW(prop.memid, v);
    v.Clear();
}

// A missing control or a failed call gives an empty variant rather than an exception; the
// exceptions in the overload by name come from the table lookup and the CanGet test.
VARIANT wxActiveX::GetPropAsVariant(DISPID memid) {
    VARIANT result;
    if (!m_control) return result;
    DISPPARAMS none;
    if (FAILED(m_control->Invoke(memid, DISPATCH_PROPERTYGET, none, &result))) result.Clear();
    return result;
}

VARIANT wxActiveX::GetPropAsVariant(const wxString& name) {
    const PropX& prop = GetPropDesc(name);
    if (!prop.CanGet()) Throw("property <" + name + ")> is writeonly");
    return GetPropAsVariant(prop.memid);
}

namespace {
// Shared by the typed getters: converts into a new variant, leaves the source as it was and throws
// the given text if the conversion fails.
VARIANT Changed(const VARIANT& v, VARTYPE vt, const char* failure) {
    VARIANT out;
    if (FAILED(VariantChangeType(&out, &v, 0, vt))) Throw(failure);
    return out;
}
}  // namespace

wxVariant wxActiveX::GetPropAsWxVariant(const wxString& name) {
    // Going through VT_BSTR means the result holds text whatever the property's own type: a
    // numeric 5 comes back as "5".
    const VARIANT v = Changed(GetPropAsVariant(name), VT_BSTR, "Unable to convert variant");
    wxVariant w;
    ConvertVariantToWx(v, w);
    return w;
}

wxString wxActiveX::GetPropAsString(const wxString& name) {
    return Changed(GetPropAsVariant(name), VT_BSTR, "Unable to convert variant").bstrVal.text;
}

char wxActiveX::GetPropAsChar(const wxString& name) {
    return static_cast<char>(Changed(GetPropAsVariant(name), VT_I1, "Unable to convert variant").cVal);
}

long wxActiveX::GetPropAsLong(const wxString& name) {
    return Changed(GetPropAsVariant(name), VT_I4, "Unable to convert variant").lVal;
}

bool wxActiveX::GetPropAsBool(const wxString& name) {
    // Comparing with zero accepts both usual forms of true, -1 and 1.
    return Changed(GetPropAsVariant(name), VT_BOOL, "Unable to convert variant").boolVal != 0;
}

double wxActiveX::GetPropAsDouble(const wxString& name) {
    return Changed(GetPropAsVariant(name), VT_R8, "Unable to convert variant").dblVal;
}

wxDateTime wxActiveX::GetPropAsDateTime(const wxString& name) {
    const VARIANT v = Changed(GetPropAsVariant(name), VT_DATE, "Unable to convert variant to wxDateTime");
    wxVariant w;
    if (!ConvertVariantToWx(v, w)) Throw("Unable to convert variant to wxDateTime");
    return w.GetDateTime();
}

void* wxActiveX::GetPropAsPointer(const wxString& name) {
    return Changed(GetPropAsVariant(name), VT_BYREF, "Unable to convert variant").byref;
}

wxActiveX::wxPropertySetter& wxActiveX::wxPropertySetter::operator=(const wxVariant& value) {
    m_ctrl->SetPropW(m_propName, value);
    return *this;
}

// Passes the arguments in the order given, and dispatch convention expects the last one first, so
// the caller must already have reversed them. The overload taking wxVariant does that itself.
VARIANT wxActiveX::CallMethod(DISPID memid, VARIANT args[], int argCount) {
    VARIANT result;
    if (!m_control) return result;
    DISPPARAMS p;
    for (int k = 0; args && k < argCount; ++k) p.rgvarg.push_back(args[k]);
    if (FAILED(m_control->Invoke(memid, DISPATCH_METHOD, p, &result))) result.Clear();
    // By-reference arguments were written in place; plain ones go back too.
    for (int k = 0; args && k < argCount; ++k) args[k] = p.rgvarg[k];
    return result;
}

VARIANT wxActiveX::CallMethod(const wxString& name, VARIANT args[], int argCount) {
    const FuncX& func = GetMethodDesc(name);
    // A negative count stands for the number of declared parameters, so the array must hold at
    // least that many.
    if (argCount < 0) argCount = static_cast<int>(func.params.size());
    if (!args) argCount = 0;
    return CallMethod(func.memid, args, argCount);
}

wxVariant wxActiveX::CallMethod(const wxString& name, wxVariant args[], int argCount) {
    const FuncX& func = GetMethodDesc(name);
    int count = args ? argCount : 0;
    if (count < 0) count = static_cast<int>(func.params.size());
    std::vector<VARIANT> vargs(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Reverses the order: with three arguments, args[0] goes to vargs[2] and args[2] to
        // vargs[0]. The copy back below uses the same index.
        VARIANT& v = vargs[count - 1 - i];
        // An argument beyond the declared ones takes its own type.
        v.vt = i < static_cast<int>(func.params.size()) ? func.params[i].vt : static_cast<VARTYPE>(VT_VARIANT);
        // A parameter without a concrete type takes that of the value passed in, since the
        // conversion needs to know what to produce.
        if (v.vt == VT_VARIANT || v.vt == VT_EMPTY) {
            v.vt = VarTypeOfWxVariant(args[i]);
        }
        ConvertWxToVariant(args[i], v);
    }
    VARIANT result = CallMethod(func.memid, vargs.data(), count);
    if (func.hasOut) {
        // Both limits are needed: arguments beyond the declared parameters have no flags to test,
        // and declared ones that were not passed have no slot.
        for (int i = 0; i < count && i < static_cast<int>(func.params.size()); ++i) {
            if (func.params[i].IsOut()) ConvertVariantToWx(vargs[count - 1 - i], args[i]);
        }
    }
    wxVariant out;
    ConvertVariantToWx(result, out);
    return out;
}
