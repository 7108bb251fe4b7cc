#pragma once
// The control side of the ActiveX host layer: an automation object that is
// invoked by member id, describes itself with type tables, fires events to
// the sinks advised on it, and is created by class id from a registry.
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "AxVariant.h"

class wxWindow;

constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// Ambient properties a control asks its site for.
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;
constexpr DISPID DISPID_AMBIENT_DISPLAYASDEFAULT = -713;
constexpr DISPID DISPID_AMBIENT_APPEARANCE = -716;
constexpr DISPID DISPID_AMBIENT_OFFLINEIFNOTCONNECTED = -5501;
constexpr DISPID DISPID_AMBIENT_SILENT = -5502;

// Parameter flags of the type tables.
constexpr uint16_t PARAMFLAG_NONE = 0;
constexpr uint16_t PARAMFLAG_FIN = 0x1;
constexpr uint16_t PARAMFLAG_FOUT = 0x2;
constexpr uint16_t PARAMFLAG_FRETVAL = 0x8;

enum AxInvokeKind { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };
constexpr int IMPLTYPEFLAG_FDEFAULT = 1;
constexpr int IMPLTYPEFLAG_FSOURCE = 2;
constexpr int IMPLTYPEFLAG_FDEFAULTVTABLE = 8;

// Host-info bits a document host may add.
constexpr uint32_t DOCHOSTUIFLAG_NO3DBORDER = 0x4;
constexpr uint32_t DOCHOSTUIFLAG_SCROLL_NO = 0x8;

/// A class id in braces ("{8856F961-...}").
struct CLSID {
    wxString id;
};
typedef const CLSID& REFCLSID;

/// Arguments of an automation call, the last argument first.
struct DISPPARAMS {
    std::vector<AxVariant> rgvarg;
    std::vector<DISPID> rgdispidNamedArgs;
    size_t cArgs() const { return rgvarg.size(); }
};

/// The automation interface: members by id.
class AxDispatch {
public:
    virtual ~AxDispatch() = default;
    /// Member id of `name`; E_NOTIMPL or DISP_E_UNKNOWNNAME-like failure when unknown.
    virtual HRESULT GetIDsOfNames(const wxString& name, DISPID* memid) { return E_NOTIMPL; }
    virtual HRESULT Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) = 0;
};

/// A declared type: for VT_PTR and VT_SAFEARRAY, `refVt` is the type referred to.
struct AxElemDesc {
    VARTYPE vt = VT_EMPTY;
    VARTYPE refVt = VT_EMPTY;
    uint16_t paramFlags = PARAMFLAG_NONE;
};

struct AxFuncDesc {
    DISPID memid = 0;
    AxInvokeKind invkind = INVOKE_FUNC;
    AxElemDesc ret;
    std::vector<AxElemDesc> params;
    /// The function's name first, then its parameter names (as GetNames gives them).
    std::vector<wxString> names;
};

/// One implemented type of a control's class.
struct AxTypeInfo {
    wxString iid;
    bool isDispatch = true;
    int implFlags = 0;
    std::vector<AxFuncDesc> funcs;
};

/// Who made a page's request of the container.
struct AxPageCaller {
    /// The calling document's own address, as its script reads it.
    wxString document;
    /// The main-frame address the engine had committed when the request
    /// arrived (not the address of a load still on its way).
    wxString committed;
    /// Made from the top frame's document.
    bool top = false;
};

/// A container's answer to a page asking for a new window.
enum class AxWindowAnswer {
    kOpen,          ///< open it where the NewWindow2 handlers say
    kRefuse,        ///< open nothing
    kLeaveToEngine  ///< the engine's own window rules decide (its pop-up blocking included)
};

/// What a control asks of its container: the host window, the ambient
/// properties and the document host's answers.
class AxClientSite {
public:
    virtual ~AxClientSite() = default;
    virtual wxWindow* GetHostWindow() = 0;
    /// The site's own dispatch: ambient properties (property reads) and the
    /// page's external object (methods).
    virtual AxDispatch* GetSiteDispatch() = 0;
    /// DOCHOSTUIFLAG bits added to `flags`.
    virtual HRESULT GetHostInfo(uint32_t* flags) = 0;
    /// The page's external object (null: none).
    virtual AxDispatch* GetExternal() = 0;
    /// A page asks for a window at `url`: through the page's own script
    /// (`viaEngine` false) or through the engine, once its rules let it.
    virtual AxWindowAnswer AnswerWindowRequest(const AxPageCaller&, const wxString& url, bool viaEngine) {
        return AxWindowAnswer::kOpen;
    }
    /// A page asks to close its window.
    virtual bool MayPageClose(const AxPageCaller&) { return true; }
};

/// A hosted control.
class AxControl : public AxDispatch {
public:
    ~AxControl() override = default;

    /// Implemented types of the control's class; empty when it offers none.
    virtual std::vector<AxTypeInfo> GetClassInfo() const { return {}; }

    /// Connects an event sink for interface `iid`; the cookie identifies it.
    virtual HRESULT Advise(const wxString& iid, AxDispatch* sink, uint32_t* cookie);
    virtual HRESULT Unadvise(uint32_t cookie);

    /// Gives the control its site; null takes it away.
    virtual HRESULT SetClientSite(AxClientSite* site);
    AxClientSite* GetClientSite() const { return m_site; }

    /// Runs the control in place inside the site's host window.
    virtual HRESULT InPlaceActivate() { return S_OK; }
    virtual HRESULT InPlaceDeactivate() { return S_OK; }
    /// The control's area in the host window's client coordinates.
    virtual HRESULT SetObjectRects(int x, int y, int w, int h) { return S_OK; }
    /// An ambient property changed; the control asks the site again.
    virtual HRESULT OnAmbientPropertyChange(DISPID dispid) { return S_OK; }
    /// Called once the host closes the control.
    virtual HRESULT Close() { return S_OK; }

protected:
    /// Fires event `dispid` to every advised sink (arguments last first).
    void FireEvent(DISPID dispid, DISPPARAMS& params);

private:
    struct Connection {
        uint32_t cookie;
        wxString iid;
        AxDispatch* sink;
    };
    std::vector<Connection> m_sinks;
    uint32_t m_nextCookie = 1;
    AxClientSite* m_site = nullptr;
};

/// Creates a control of a registered class (the class id in braces, compared
/// without case); null for an unknown class.
using AxControlFactory = std::function<std::unique_ptr<AxControl>()>;
void AxRegisterControlClass(const wxString& clsid, const wxString& progId, AxControlFactory factory);
std::unique_ptr<AxControl> AxCreateControl(const wxString& clsid);
/// The class id registered under `progId`; false when none is.
bool AxClsidFromProgId(const wxString& progId, wxString* clsid);
