/*
 * Keeps one settings frame per name and moves values between its fields and the stored settings.
 * GetFrame finds or builds a frame, and the constructor lays out the pages and ends with Load,
 * which fills the fields. Nothing is written until OK runs Apply, which closes the frame only when
 * it answers true; Cancel just closes it. Apply passes hot keys to the monitor and the server
 * fields to ApplyServer, which checks them all before it stores one. Pages are addressed by fixed
 * numbers that m_pageIndex turns into notebook positions.
 */
#include "DAXSetFrm.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "ClientEventTypes.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxHotKeyMonitor.h"
#include "MessageConfig.h"

// Holds plain pointers and owns nothing: GetFrame adds an entry and the frame's destructor takes
// it out, so a found entry can be returned without a further check.
std::map<wxString, DAXSetFrm*> DAXSetFrm::s_frames;

namespace {
// Settings section for the two main window choices that Apply writes.
const char* const kWindows = "Windows";

// An unselected entry without an address is simply unused; any other entry
// must be complete.
bool IsEntryValid(const wxString& address, const wxString& port, bool selected, wxString* error) {
    // With the remote server chosen, an empty local address passes whatever its port field holds.
    // A local address that is filled in is still checked, so port 0 beside it refuses the whole
    // page although that entry is not in use.
    if (!selected && address.empty()) return true;
    if (!DAXSetFrm::IsValidServerAddress(address)) {
        *error = _("The server address must be a host name or an address without spaces.");
        return false;
    }
    if (!DAXSetFrm::IsValidServerPort(port)) {
        *error = _("The port must be a number from 1 to 65535.");
        return false;
    }
    return true;
}

// The client's main window: the application's top window when shown, else
// the first shown frame other than `self`.
wxWindow* MainWindowBeside(const wxWindow* self) {
    // The top window can be the settings frame itself, or hidden while the client sits in the
    // tray, hence the tests before it is used.
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (top && top != self && top->IsShown()) return top;
    // The cast to wxFrame passes over dialogs, and windows already being deleted are skipped
    // because their position no longer matters. Null tells ShowTop to leave the placing alone.
    for (wxWindow* w : wxTopLevelWindows)
        if (w != self && w->IsShown() && !w->IsBeingDeleted() && dynamic_cast<wxFrame*>(w)) return w;
    return nullptr;
}

// Adds a page to the notebook and hands back its two-column grid through `grid`. Cells fill row by
// row, so callers must add items in pairs; a lone check box is followed by an empty spacer, or the
// next label would land in the field column.
wxPanel* AddPage(wxNotebook* book, const wxString& title, wxSizer** grid) {
    auto* page = new wxPanel(book);
    auto* sizer = new wxFlexGridSizer(2, 6, 8);
    // Only the second column takes up spare width, so labels stay narrow and fields stretch.
    sizer->AddGrowableCol(1);
    // The grid sits inside a vertical sizer so that a page can put full-width items below it, as
    // the System page does through GetSizer.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 0, wxEXPAND | wxALL, 10);
    page->SetSizer(outer);
    book->AddPage(page, title);
    *grid = sizer;
    return page;
}
}  // namespace

// An existing frame comes back as it is, with unsaved edits in its fields, because Load runs only
// on construction. With `create` false the call merely asks whether the frame is open.
DAXSetFrm* DAXSetFrm::GetFrame(const wxString& name, bool create) {
    const auto it = s_frames.find(name);
    if (it != s_frames.end()) return it->second;
    if (!create) return nullptr;
    auto* frame = new DAXSetFrm(name);
    s_frames[name] = frame;
    return frame;
}

// Controls are created as children of their page, so wxWidgets frees them with the frame and the
// member pointers are never deleted here. The indexes put in m_pageIndex must follow the order of
// the AddPage calls.
DAXSetFrm::DAXSetFrm(const wxString& name)
    : wxFrame(nullptr, wxID_ANY, _("Settings"), wxDefaultPosition, wxSize(460, 460)), m_name(name) {
    auto* root = new wxPanel(this);
    m_book = new wxNotebook(root, wxID_ANY);
    wxSizer* grid = nullptr;

    wxPanel* general = AddPage(m_book, _("General"), &grid);
    m_pageIndex[PAGE_GENERAL] = 0;
    m_stayOnTop = new wxCheckBox(general, wxID_ANY, _("Keep the main window on top"));
    m_autoHide = new wxCheckBox(general, wxID_ANY, _("Hide the main window at the screen edge"));
    grid->Add(m_stayOnTop);
    grid->AddSpacer(0);
    grid->Add(m_autoHide);
    grid->AddSpacer(0);

    wxPanel* keys = AddPage(m_book, _("Hot keys"), &grid);
    m_pageIndex[PAGE_HOTKEY] = 1;
    // Each row ties a monitor key number to its label. Load and Apply walk m_hotKeys, so they
    // handle whatever is listed here without a list of their own.
    const std::pair<int, wxString> labels[] = {{DaxHotKeyMonitor::HOTKEY_SMS, _("Send a short message")},
                                               {DaxHotKeyMonitor::HOTKEY_SHOWMAIN, _("Show the main window")},
                                               {DaxHotKeyMonitor::HOTKEY_SCREEN, _("Capture the screen")},
                                               {DaxHotKeyMonitor::HOTKEY_EMAIL, _("Write an e-mail")}};
    for (const auto& label : labels) {
        grid->Add(new wxStaticText(keys, wxID_ANY, label.second), 0, wxALIGN_CENTER_VERTICAL);
        m_hotKeys[label.first] = new wxTextCtrl(keys, wxID_ANY);
        grid->Add(m_hotKeys[label.first], 1, wxEXPAND);
    }

    wxPanel* system = AddPage(m_book, _("System"), &grid);
    m_pageIndex[PAGE_SYSTEM] = 2;
    // wxRB_GROUP starts a group that the later remote button joins, having no such flag. Selecting
    // one therefore clears the other, which is why Load sets just one of them.
    m_useLocal = new wxRadioButton(system, wxID_ANY, _("Local server"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    grid->Add(m_useLocal);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(system, wxID_ANY, _("Server address:")), 0, wxALIGN_CENTER_VERTICAL);
    m_serverIp = new wxTextCtrl(system, wxID_ANY);
    grid->Add(m_serverIp, 1, wxEXPAND);
    grid->Add(new wxStaticText(system, wxID_ANY, _("Port:")), 0, wxALIGN_CENTER_VERTICAL);
    m_serverPort = new wxTextCtrl(system, wxID_ANY);
    grid->Add(m_serverPort, 1, wxEXPAND);
    m_useRemote = new wxRadioButton(system, wxID_ANY, _("Remote server"));
    grid->Add(m_useRemote);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(system, wxID_ANY, _("Server address:")), 0, wxALIGN_CENTER_VERTICAL);
    m_remoteIp = new wxTextCtrl(system, wxID_ANY);
    grid->Add(m_remoteIp, 1, wxEXPAND);
    grid->Add(new wxStaticText(system, wxID_ANY, _("Port:")), 0, wxALIGN_CENTER_VERTICAL);
    m_remotePort = new wxTextCtrl(system, wxID_ANY);
    grid->Add(m_remotePort, 1, wxEXPAND);
    grid->Add(new wxStaticText(system, wxID_ANY, _("XMPP domain:")), 0, wxALIGN_CENTER_VERTICAL);
    m_xmppDomain = new wxTextCtrl(system, wxID_ANY);
    m_xmppDomain->SetHint(_("as the server address"));
    grid->Add(m_xmppDomain, 1, wxEXPAND);
    grid->Add(new wxStaticText(system, wxID_ANY, _("CA file:")), 0, wxALIGN_CENTER_VERTICAL);
    // The must-exist flag governs the file dialog, but the text field lets a path be typed, so
    // ApplyServer tests for the file again.
    m_caFile = new wxFilePickerCtrl(system, wxID_ANY, wxEmptyString, _("Certificate authority (PEM)"),
                                    _("Certificates (*.pem;*.crt)|*.pem;*.crt|All files|*"), wxDefaultPosition,
                                    wxDefaultSize, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    grid->Add(m_caFile, 1, wxEXPAND);
    m_allowPlain = new wxCheckBox(system, wxID_ANY, _("Allow unencrypted connections to this computer"));
    grid->Add(m_allowPlain);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(system, wxID_ANY, _("File service:")), 0, wxALIGN_CENTER_VERTICAL);
    m_fileService = new wxTextCtrl(system, wxID_ANY);
    m_fileService->SetHint(_("https://upload.<XMPP domain>"));
    grid->Add(m_fileService, 1, wxEXPAND);
    // Received files are fetched from nowhere else: a user of another layout
    // must learn here what to enter, not from a refused file.
    auto* fileServiceNote = new wxStaticText(
        system, wxID_ANY,
        _("Files are received only from the server's upload service (XEP-0363): enter the start of its download "
          "links, scheme, host and port (as https://example.org:5281). Empty: https://upload.<XMPP domain>."));
    // Breaks the text to fit the 460 pixel wide frame; unwrapped, it would ask for one very long
    // line.
    fileServiceNote->Wrap(420);
    system->GetSizer()->Add(fileServiceNote, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    // Stays empty until ApplyServer refuses an entry. The label is also the only place the message
    // is kept.
    m_serverError = new wxStaticText(system, wxID_ANY, wxEmptyString);
    m_serverError->SetForegroundColour(*wxRED);
    system->GetSizer()->Add(m_serverError, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    AddPersonalPage();
    AddPasswordPage();

    auto* ok = new wxButton(root, wxID_OK, _("OK"));
    auto* cancel = new wxButton(root, wxID_CANCEL, _("Cancel"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(cancel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND | wxALL, 6);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 6);
    root->SetSizer(sizer);

    // A refused value keeps the frame open so that it can be corrected. Otherwise Close leads to
    // the default handling, which destroys the frame, and the next GetFrame builds a new one from
    // the stored settings.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Apply()) Close();
    });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Load();
}

// Both registrations hold a bare pointer to this frame and must go before it does. Without the
// erase, GetFrame would return a deleted frame; the comparison makes sure that only this frame's
// own entry is removed.
DAXSetFrm::~DAXSetFrm() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    const auto it = s_frames.find(m_name);
    if (it != s_frames.end() && it->second == this) s_frames.erase(it);
}

// Overwrites every field it covers with the stored value, so edits not yet applied are lost.
void DAXSetFrm::Load() {
    m_stayOnTop->SetValue(GetConfig_MainFrmAlwaysStaytop());
    m_autoHide->SetValue(GetConfig_MainFrmAutoHide());
    // The monitor answers with the default for a key that has no stored binding, so the defaults
    // show up as ordinary text.
    for (auto& key : m_hotKeys) key.second->SetValue(DaxHotKeyMonitor::Get()->GetHotKey(key.first));
    m_serverIp->SetValue(GetConfig_ServerIP());
    m_serverPort->SetValue(GetConfig_ServerPort());
    m_remoteIp->SetValue(GetConfig_RemoteServerIP());
    m_remotePort->SetValue(GetConfig_RemoteServerPort());
    m_xmppDomain->SetValue(GetConfig_XmppDomain());
    m_caFile->SetPath(GetConfig_CAFile());
    m_allowPlain->SetValue(GetConfig_AllowPlainStream());
    m_fileService->SetValue(GetConfiguredFileShareOrigin());
    // The value 2 means the remote server, as ApplyServer writes it; anything else falls back to
    // the local one.
    if (GetConfig_SelectServer() == 2)
        m_useRemote->SetValue(true);
    else
        m_useLocal->SetValue(true);
    m_serverError->SetLabel(wxEmptyString);
    LoadPersonal();
}

// Works in two stages: every field is trimmed and checked, then all are stored. A refusal at any
// point returns before the first write, so the settings never mix old and new server values.
bool DAXSetFrm::ApplyServer() {
    const wxString ip = m_serverIp->GetValue().Strip(wxString::both);
    const wxString port = m_serverPort->GetValue().Strip(wxString::both);
    const wxString remoteIp = m_remoteIp->GetValue().Strip(wxString::both);
    const wxString remotePort = m_remotePort->GetValue().Strip(wxString::both);
    const bool remote = m_useRemote->GetValue();
    wxString error;
    const wxString domain = m_xmppDomain->GetValue().Strip(wxString::both);
    const wxString caFile = m_caFile->GetPath().Strip(wxString::both);
    const wxString fileService = m_fileService->GetValue().Strip(wxString::both);
    // Domain, CA file and file service are optional, so empty text skips their checks. The chain
    // stops at the first problem and reports just that one.
    if (!domain.empty() && !IsValidServerAddress(domain))
        error = _("The XMPP domain must be a host name without spaces.");
    else if (!caFile.empty() && !wxFileName::FileExists(caFile))
        error = _("The CA file does not exist.");
    else if (!fileService.empty() && !IsFileShareOriginText(fileService))
        error = _("The file service must be an https address of a host and port only (plain http only to this "
                  "computer), as https://upload.example.org.");
    // The order matters: an error found above short-circuits the entry checks, which would
    // otherwise replace its text. The chosen server is the one passed as selected and so must have
    // an address.
    if (!error.empty() || !IsEntryValid(ip, port, !remote, &error) ||
        !IsEntryValid(remoteIp, remotePort, remote, &error)) {
        m_serverError->SetLabel(error);
        // Brings the System page forward, since OK may have been pressed on another page where the
        // message would not be seen.
        ShowPanel(PAGE_SYSTEM);
        return false;
    }
    m_serverError->SetLabel(wxEmptyString);
    // The login panel reads these at its next sign-in.
    SetConfig_ServerIP(ip);
    // An entry without an address was not checked, so its port may be any text; the port stored
    // earlier is kept instead.
    if (!ip.empty()) SetConfig_ServerPort(port);
    SetConfig_RemoteServerIP(remoteIp);
    if (!remoteIp.empty()) SetConfig_RemoteServerPort(remotePort);
    SetConfig_SelectServer(remote ? 2 : 1);
    // Read by the IM core at its next sign-in.
    SetConfig_XmppDomain(domain);
    SetConfig_CAFile(caFile);
    SetConfig_AllowPlainStream(m_allowPlain->GetValue());
    SetFileShareOrigin(fileService);
    return true;
}

bool DAXSetFrm::IsValidServerAddress(const wxString& address) { return IsServerAddressText(address); }

bool DAXSetFrm::IsValidServerPort(const wxString& port) { return IsServerPortText(port); }

// Empty after Load and after an accepted ApplyServer, otherwise the reason for the last refusal.
wxString DAXSetFrm::GetServerError() const { return m_serverError->GetLabel(); }

// Applies each group on its own and remembers failure in `ok` rather than stopping. A refused hot
// key or server entry thus does not hold back the other settings, and false does not mean that
// nothing was stored.
bool DAXSetFrm::Apply() {
    SetConfig_Int(kWindows, "MainFrmAlwaysStaytop", m_stayOnTop->GetValue() ? 1 : 0);
    SetConfig_Int(kWindows, "MainFrmAutoHide", m_autoHide->GetValue() ? 1 : 0);
    bool ok = true;
    for (auto& key : m_hotKeys) {
        const wxString accel = key.second->GetValue().Strip(wxString::both);
        // Unchanged text is not sent to the monitor. A stored key that another program already
        // holds would otherwise fail again on each OK and keep the frame from closing.
        if (accel != DaxHotKeyMonitor::Get()->GetHotKey(key.first) && !DaxHotKeyMonitor::Get()->SetHotKey(key.first, accel))
            ok = false;
    }
    if (!ApplyServer()) ok = false;
    ApplyPersonal();
    // Sent after the writes, so a handler that reads the settings finds the new values. It goes
    // out on every call, even when no value changed or `ok` is false.
    wxCommandEvent changed(cltEVT_MAINFRM_STAYONTOP_CHANGED);
    DaxJabberJob::GetInstance()->SendEvent(changed, 0);
    return ok;
}

void DAXSetFrm::ShowTop() {
    if (IsIconized()) Iconize(false);
    // Placing is tried once, whether or not a main window is found, so later calls leave the frame
    // where the user moved it.
    if (!m_placed) {
        m_placed = true;
        if (const wxWindow* main = MainWindowBeside(this)) {
            const wxRect over = main->GetScreenRect();
            // Half the size difference centres the frame: over a 1000 by 700 window at (200, 100),
            // a 460 by 460 frame goes to (200 + 270, 100 + 120) = (470, 220).
            wxPoint at(over.x + (over.width - GetSize().x) / 2, over.y + (over.height - GetSize().y) / 2);
            // Kept on the display the main window is on.
            const int index = wxDisplay::GetFromWindow(main);
            const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
            // The outer max wins, so a frame wider than the display keeps its left edge visible;
            // the next line does the same for the top. On an area from 0 to 1919, a 460 wide frame
            // goes no further right than 1459.
            at.x = std::max(area.x, std::min(at.x, area.GetRight() - GetSize().x));
            at.y = std::max(area.y, std::min(at.y, area.GetBottom() - GetSize().y));
            Move(at);
        }
    }
    Show();
    Raise();
}

// Page numbers are not notebook positions: PAGE_SYSTEM is 4 but selects index 2. An unknown number
// leaves the selection as it was.
bool DAXSetFrm::ShowPanel(int page) {
    const auto it = m_pageIndex.find(page);
    if (it == m_pageIndex.end()) return false;
    m_book->SetSelection(it->second);
    return true;
}

// Reverses the lookup of ShowPanel, so index 1 gives PAGE_HOTKEY, which is 3. The answer is -1
// when the selected index has no entry.
int DAXSetFrm::GetShownPanel() const {
    const int index = m_book->GetSelection();
    for (const auto& entry : m_pageIndex) {
        if (entry.second == index) return entry.first;
    }
    return -1;
}
