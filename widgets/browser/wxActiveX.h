/*
 * Keeps what the control says about itself in three vectors, for events, properties and methods,
 * with maps from lower-case name or member id to an index. The window owns the control, the site
 * and the sinks; the site and sink classes are friends and point back without owning it. Calls go
 * from the named accessors through the tables to the control, while its questions arrive at the
 * protected virtuals by way of the site.
 */
#pragma once
// A wx window hosting one control: its type tables, its events as wx events
// sent to the parent, and its properties and methods by name.
#include <map>
#include <memory>
#include <vector>

#include <wx/variant.h>
#include <wx/window.h>

#include "AxControl.h"
#include "wxActiveXEvent.h"

// Declared but not defined here, so the destructor, which deletes both through unique_ptr, has to
// be defined where the full types are visible.
class wxActiveXSite;
class wxActiveXEventSink;

class wxActiveX : public wxWindow {
public:
    // One parameter, return value or property type. With isPtr or isSafeArray set, vt is the type
    // of the element behind it.
    struct ArgX {
        uint16_t attributes = 0;
        bool isPtr = false;
        bool isSafeArray = false;
        VARTYPE vt = VT_EMPTY;
        wxString name;
        bool IsOut() const { return (attributes & PARAMFLAG_FOUT) != 0; }
    };
    // Describes a method or an event alike: for a method memid is what Invoke is given, for an
    // event it is what the control sends.
    struct FuncX {
        wxString name;
        DISPID memid = 0;
        // Also true for a pointer parameter without the out flag; the sink then delivers the event
        // at once instead of queueing it.
        bool hasOut = false;
        ArgX retType;
        std::vector<ArgX> params;
    };
    struct PropX {
        wxString name;
        DISPID memid = 0;
        ArgX type;
        ArgX arg;
        bool putByRef = false;
        // VT_EMPTY is the initial value, so it remains when the type information described no
        // getter; CanSet applies the same test to the setter's argument.
        bool CanGet() const { return type.vt != VT_EMPTY; }
        bool CanSet() const { return arg.vt != VT_EMPTY; }
    };

    /// Writes a property by name when given a value.
    class wxPropertySetter {
    public:
        wxPropertySetter(wxActiveX* ctrl, const wxString& propName) : m_ctrl(ctrl), m_propName(propName) {}
        wxPropertySetter& operator=(const wxVariant& value);
        // Not owned, so a setter kept in a variable must not outlive the window.
        wxActiveX* m_ctrl;
        wxString m_propName;
    };

    wxActiveX(wxWindow* parent, REFCLSID clsid, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);
    wxActiveX(wxWindow* parent, const wxString& progId, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxPanelNameStr);
    ~wxActiveX() override;

    /// The hosted control; null when none could be created.
    AxControl* GetControl() const { return m_control.get(); }

    int GetEventCount() const { return static_cast<int>(m_events.size()); }
    int GetPropCount() const { return static_cast<int>(m_props.size()); }
    int GetMethodCount() const { return static_cast<int>(m_methods.size()); }
    // A bad index throws std::out_of_range here, while GetPropDesc and GetMethodDesc throw
    // std::runtime_error.
    const FuncX& GetEventDesc(int index) const { return m_events.at(index); }

    HRESULT ConnectAdvise(const wxString& iid, AxDispatch* sink);

    // Properties and methods by name; failures throw std::runtime_error.
    const PropX& GetPropDesc(int index) const;
    const PropX& GetPropDesc(const wxString& name) const;
    const FuncX& GetMethodDesc(int index) const;
    const FuncX& GetMethodDesc(const wxString& name) const;

    // Works by member id alone: neither the tables nor CanSet are consulted.
    void SetPropW(DISPID memid, VARIANT& value);
    void SetPropW(const wxString& name, const wxVariant& value);
    VARIANT GetPropAsVariant(DISPID memid);
    VARIANT GetPropAsVariant(const wxString& name);
    wxVariant GetPropAsWxVariant(const wxString& name);
    wxString GetPropAsString(const wxString& name);
    char GetPropAsChar(const wxString& name);
    long GetPropAsLong(const wxString& name);
    bool GetPropAsBool(const wxString& name);
    double GetPropAsDouble(const wxString& name);
    wxDateTime GetPropAsDateTime(const wxString& name);
    void* GetPropAsPointer(const wxString& name);
    wxPropertySetter Prop(const wxString& name) { return wxPropertySetter(this, name); }

    VARIANT CallMethod(DISPID memid, VARIANT args[], int argCount);
    // A call with just a name resolves to this overload, the only one with a default for args.
    // Arguments are given last one first.
    VARIANT CallMethod(const wxString& name, VARIANT args[] = nullptr, int argCount = -1);
    // Arguments are given in natural order, and out parameters are written back into the same
    // array.
    wxVariant CallMethod(const wxString& name, wxVariant args[], int argCount = -1);

    /// The user mode the site answers (false: edit mode).
    bool GetAmbientUserMode() const { return m_bAmbientUserMode; }

    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

protected:
    friend class wxActiveXSite;
    friend class wxActiveXEventSink;

    void CreateActiveX(REFCLSID clsid, long style);
    void CreateActiveX(const wxString& progId, long style);
    void GetTypeInfo();
    void GetTypeInfo(const AxTypeInfo& ti, bool defInterface, bool defEventSink);
    HRESULT AmbientPropertyChanged(DISPID dispid);

    // Returning true claims the name for the page's external object. The call that follows reaches
    // JScriptProcess with the arguments as text, and the string it returns is the result the
    // script sees.
    virtual bool JScriptCheck(const wxString& name);
    virtual wxString JScriptProcess(const wxString& name, wxArrayString& args);
    /// A page's request for a new window and to close its own; granted unless a
    /// host knows better.
    virtual AxWindowAnswer PageWindowRequest(const AxPageCaller& caller, const wxString& url, bool viaEngine) {
        return AxWindowAnswer::kOpen;
    }
    virtual bool PageMayClose(const AxPageCaller& caller) { return true; }

    // Read by the site each time the control asks. After changing it, a derived class has to call
    // AmbientPropertyChanged so that the control asks again.
    bool m_bAmbientUserMode = true;

private:
    // The destructor releases the control, then the sinks, then the site. Implicit destruction
    // would take the sinks before the control, which still has their pointers.
    std::unique_ptr<wxActiveXSite> m_clientSite;
    std::unique_ptr<AxControl> m_control;
    std::vector<std::unique_ptr<wxActiveXEventSink>> m_sinks;
    // One cookie for each successful Advise, needed to end the connection.
    std::vector<uint32_t> m_connections;
    std::vector<FuncX> m_events;
    // Leads from the member id a control sends to the index in m_events; the sink relies on it.
    std::map<DISPID, int> m_eventMemberIds;
    std::vector<PropX> m_props;
    std::map<wxString, int> m_propNames;    // by lower-case name
    std::vector<FuncX> m_methods;
    std::map<wxString, int> m_methodNames;  // by lower-case name

    wxDECLARE_EVENT_TABLE();
};
