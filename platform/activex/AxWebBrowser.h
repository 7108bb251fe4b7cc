#pragma once
// The web-browser control of the ActiveX host layer: WebKitGTK through
// wxWebView, offering the browser's automation members and events.
#include <memory>
#include <optional>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include "AxControl.h"

class wxWebView;
class wxWebViewEvent;
class wxPaintEvent;
class wxWindow;

/// Member ids of the browser's events.
enum : DISPID {
    DISPID_STATUSTEXTCHANGE = 102,
    DISPID_DOWNLOADCOMPLETE = 104,
    DISPID_PROGRESSCHANGE = 108,
    DISPID_TITLECHANGE = 113,
    DISPID_BEFORENAVIGATE2 = 250,
    DISPID_NEWWINDOW2 = 251,
    DISPID_NAVIGATECOMPLETE2 = 252,
    DISPID_ONQUIT = 253,
    DISPID_DOCUMENTCOMPLETE = 259,
};

/// Command ids of ExecWB.
enum OLECMDID {
    OLECMDID_CUT = 11, OLECMDID_COPY = 12, OLECMDID_PASTE = 13, OLECMDID_UNDO = 15, OLECMDID_REDO = 16,
    OLECMDID_SELECTALL = 17, OLECMDID_CLEARSELECTION = 18, OLECMDID_DELETE = 33
};
enum OLECMDEXECOPT { OLECMDEXECOPT_DODEFAULT = 0, OLECMDEXECOPT_PROMPTUSER = 1, OLECMDEXECOPT_DONTPROMPTUSER = 2 };

/// The browser control. Page calls to `window.external` reach the site's
/// external object synchronously; `window.open` and `window.close` become
/// the NewWindow2 and OnQuit events once the site agrees. The bridge lives in
/// the top frame only, and every request carries the calling document's own
/// address besides the main-frame address the engine committed.
class AxWebBrowser : public AxControl {
public:
    /// Windows a page may open per user action (a press of a mouse button or
    /// key in the view, or a load the client asked for).
    static constexpr int kWindowsPerUserAction = 3;

    static const char* const kClassId;   // {8856F961-340A-11D0-A96B-00C04FD705A2}
    static const char* const kProgId;  // Shell.Explorer.2
    static const char* const kEventsIid;
    static const char* const kDispatchIid;
    /// Adds the class to the control registry (idempotent).
    static void RegisterClass();

    AxWebBrowser();
    ~AxWebBrowser() override;

    // AxDispatch / AxControl
    HRESULT GetIDsOfNames(const wxString& name, DISPID* memid) override;
    HRESULT Invoke(DISPID memid, uint16_t flags, DISPPARAMS& params, AxVariant* result) override;
    std::vector<AxTypeInfo> GetClassInfo() const override;
    HRESULT InPlaceActivate() override;
    HRESULT InPlaceDeactivate() override;
    HRESULT SetObjectRects(int x, int y, int w, int h) override;
    HRESULT OnAmbientPropertyChange(DISPID dispid) override;
    HRESULT Close() override;

    // The browser's operations.
    HRESULT Navigate2(const wxString& url, int flags, const wxString& targetFrame);
    HRESULT GoBack();
    HRESULT GoForward();
    HRESULT GoHome();
    HRESULT GoSearch();
    HRESULT Stop();
    HRESULT Refresh2(int level);
    HRESULT ExecWB(int cmd, int option);
    /// The browser's application object (this control).
    AxDispatch* GetApplication() { return this; }
    /// False once the page closed itself or its web process died.
    bool HasDocument() const;

    // The document's operations; false/empty without a page.
    /// Runs `code` in the top frame and waits for its JSON result. Refused
    /// (queued to run later, answer false) while a page call is answered.
    bool RunScript(const wxString& code, AxVariant* result);
    /// Calls the page function `name` with string arguments; false when the
    /// name is no identifier, the function is missing or it threw.
    bool CallFunction(const wxString& name, const std::vector<wxString>& args);
    /// Loads HTML text (UTF-8) as the document.
    bool LoadHtml(const wxString& html);
    bool SetCharset(const wxString& charset);
    void ShowFindDialog();
    /// Ends the page's web process (as a crash would).
    void TerminateWebProcess();

    /// Makes the engine's view now, as its host's first paint would: its web
    /// process starts while the user waits for something else. False when
    /// no view can be made (not in place, or made and gone before).
    bool PrepareView() { return EnsureView(); }
    /// Sets up the engine's shared context in this process; starts no
    /// process of its own (those start with the first view).
    static void PrepareEngineContext();
    wxWebView* GetView() const { return m_view; }
    /// Nesting depth of page calls being answered now.
    int GetPageCallDepth() const { return m_pageCallDepth; }
    /// Who makes the page call being answered now; null outside one.
    const AxPageCaller* GetPageCaller() const { return m_caller; }
    /// The main frame's address as the engine last committed it: the
    /// document shown, even while a load towards another address is on its way.
    const wxString& GetCommittedAddress() const { return m_committed; }
    /// While BeforeNavigate2 is raised for a navigation of the engine's:
    /// whether it follows a link the user clicked (not a script, a redirect
    /// or a load the client asked for).
    bool IsUserClickNavigation() const { return m_userClick; }
    /// Whether `url` is the link that was under the pointer when the user
    /// last pressed a mouse button in the view: a script the click runs may
    /// navigate or open a window elsewhere, with the click's user gesture.
    /// True once per press: the link is forgotten when it is taken.
    bool TakeClickedLink(const wxString& url);
    /// True while RunScript waits for the page's answer (in a loop of its own).
    bool IsWaitingForScript() const { return m_scriptWaits > 0; }

    struct Native;  // the WebKit side

private:
    /// Makes the engine's view once it is needed; false without one.
    bool EnsureView();
    void CreateView();
    void OnHostPaint(wxPaintEvent& e);
    void BindViewEvents();
    void OnNavigating(wxWebViewEvent& e);
    void OnNavigated(wxWebViewEvent& e);
    void OnLoaded(wxWebViewEvent& e);
    void OnTitle(wxWebViewEvent& e);
    void OnNewWindow(wxWebViewEvent& e);

    /// Raises BeforeNavigate2; true when a handler cancelled.
    bool FireBeforeNavigate2(const wxString& url, const wxString& target);
    void FireUrlEvent(DISPID dispid, const wxString& url);
    void FireTextEvent(DISPID dispid, const wxString& text);
    void FireNoArgs(DISPID dispid);
    void FireProgress(int progress, int max);
    /// Asks the site and counts the window against the user action's
    /// allowance; true when the window may open.
    bool AdmitNewWindow(const AxPageCaller& caller, const wxString& url, bool viaEngine, AxWindowAnswer* answer);
    /// The same for a window the engine's own rules let through.
    bool AdmitEngineWindow(const wxString& url);
    /// Raises NewWindow2 and opens `url` where the handlers said.
    void HandleNewWindow(const wxString& url);
    /// The client quit the browser, or a page allowed to close its window did.
    void LoseDocument();
    /// Announces the engine's error page for `url` (handlers may load their
    /// own instead), else shows a plain one.
    void ShowErrorPage(const wxString& url);

    // The page bridge (called from the WebKit side).
public:
    /// Answers one bridge message; `answer` gets "1"+value or "0"+error.
    /// `document` is the calling document's own address.
    bool AnswerBridge(const wxString& kind, bool fromTop, const wxString& document, const std::string& payload,
                      wxString& answer);
    void OnMainFrameCommitted(const wxString& url);
    void OnUserInput() { m_windowAllowance = kWindowsPerUserAction; }
    /// A mouse button pressed in the view (a user action) at the screen point
    /// `at`: the link under the pointer now, or the engine's first report of
    /// what lies at `at`, is the one the click may follow.
    void OnPointerPress(const wxPoint& at);
    /// A key pressed in the view (a user action) follows no link we saw.
    void OnKeyPress();
    /// The engine is deciding on a navigation of `view` (any view: the
    /// browser keeps only its own): a link the user clicked, or not.
    void OnNavigationAction(const void* view, bool userClick) {
        if (view == NativeView()) m_userClickPending = userClick;
    }
    void OnWebProcessGone();
    void OnPageFailed(const wxString& url);
    void OnMouseTarget(const wxString& link);
    void OnProgressNotify(double progress);
    void OnCreateRequest(const wxString& url);
    const std::string& Secret() const { return m_secret; }

private:
    wxString BridgeScript() const;
    const void* NativeView() const;
    void RunQueuedScript(const wxString& code);

    wxWeakRef<wxWebView> m_view;
    wxWeakRef<wxWindow> m_host;  // the site's window, the view's parent
    wxRect m_rect;               // where the site placed the control
    bool m_active = false;       // in-place active: the view may be made
    bool m_viewMade = false;     // the view was made (it may be gone since)
    bool m_firstLoadDone = false;  // the view finished its first document
    std::unique_ptr<Native> m_native;
    std::shared_ptr<bool> m_alive;
    std::string m_secret;
    int m_pageCallDepth = 0;
    const AxPageCaller* m_caller = nullptr;  // the page call being answered
    wxString m_committed;
    int m_windowAllowance = kWindowsPerUserAction;
    int m_scriptWaits = 0;
    bool m_lostDocument = false;
    bool m_userClickPending = false;  // the engine's latest navigation decision
    bool m_userClick = false;         // the navigation being announced now
    wxString m_failedUrl;  // the last page that failed to load
    wxString m_hoverLink;    // the link under the pointer, as the engine hit-tested it
    wxString m_pressedLink;  // the link under the pointer at the last press, until taken
    // Where the last press was while the engine's report of what lies there
    // may still be on its way (a press that came with the pointer's move).
    std::optional<wxPoint> m_pressAwaitingTarget;
    bool m_editable = false;
    // Stored bar and registration properties (the view has no bars).
    bool m_menuBar = true, m_addressBar = true, m_statusBar = true, m_toolBar = true;
    bool m_registerAsBrowser = false, m_registerAsDropTarget = true, m_visible = false, m_silent = false;
    bool m_offline = false;
};
