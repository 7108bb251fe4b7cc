// The main panel's label tabs and action buttons: each opens a window or a
// web page of another component, or toggles part of the main window.
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "BrowserAddress.h"
#include "DAXCframe.h"
#include "SettingsPage.h"
#include "DaxChatRoom.h"
#include "DaxEmailManager.h"
#include "DaxFrmMain.h"
#include "DaxNetFaxManager.h"
#include "DaxNetFaxSelectDlg.h"
#include "DebtSearchFrame.h"
#include "DaxSmsManager.h"
#include "DefaultInterceptorContext.h"
#include "InterceptorHelper.h"
#include "InterfaceLabelsManager.h"
#include "JabberEvent.h"
#include "LectureListFrm.h"
#include "MessageManager.h"
#include "MyWebManager.h"
#include "NetDiskFrame.h"
#include "NetDiskManager.h"
#include "OfflineMsgFrm.h"
#include "ScreenDlg.h"
#include "SecretaryButtons.h"
#include "SystemConfigManage.h"
#include "ChatWindowConfig.h"
#include "WebInfoIEFrame.h"

namespace {
wxString AddressOfKey(const wxString& key) {
    return MyWebManager::GetInstance()->GetURL(key, "", "", "");
}

/// A web address in the desktop's browser; nothing for an empty or non-web address.
void OpenInBrowser(const wxString& address) {
    if (!address.empty()) BrowserAddress::OpenInDesktopBrowser(address);
}

/// The single-sign-on address with a label; empty without one (the label
/// alone is no address).
wxString SsoAddress(const wxString& label) {
    // The label is joined with "&" and is not escaped, so the stored address must already carry a
    // query and the label must be fit for a URL as it stands.
    const wxString sso = AddressOfKey("ssologin");
    return sso.empty() ? wxString() : sso + "&label=" + label;
}

/// True when a script took the click.
bool InterceptedClick(int id) {
    // OnIconButton and OnTabButton2 both come through here under the one hook name, so a script
    // can tell the buttons apart only by the id.
    auto* context = new DefaultInterceptorContext;  // released by the run
    context->SetIParam(id);
    return InterceptorHelper::execute("DaxFrmMain::OnIconButton", context) != 0;
}

/// The bottom bar's counters and the buttons they stand beside.
int ButtonOfCounter(int id) {
    switch (id) {
        case 1251:
            return 1208;  // unread messages
        case 1252:
            return 1209;  // offline messages
        case 1253:
            return 1214;  // unread mail
        default:
            return id;
    }
}

void TipBox(const wxString& text) {
    wxMessageBox(text, _("tip"), wxOK | wxCENTRE, nullptr);
}
}  // namespace

DAXCframe* DaxFrmMain::MainWindow() const {
    // The panel sits in a holder whose parent is the frame. The result is null when either level
    // is missing or the grandparent is another kind of window, so callers have to check it.
    wxWindow* holder = GetParent();
    return holder ? dynamic_cast<DAXCframe*>(holder->GetParent()) : nullptr;
}

void DaxFrmMain::OnSetLableValue(int id, const wxString& text) {
    if (SkinButton* button = m_renderer.GetSkinButton(id)) button->SetText(text);
}

void DaxFrmMain::RouteToIconButton(int id) { Bind(wxEVT_BUTTON, &DaxFrmMain::OnIconButton, this, id); }

// Rebuilds the label tabs: hides the buttons of the last round, places and shows one for each
// usable label in the store, and notes the new ids for the next round. LayOutRail comes last
// because it needs the finished set.
void DaxFrmMain::OnLabelsDefined(JabberEvent&) {
    for (const long id : m_labelButtonIds) {
        if (id < ID_LABEL_FIRST || id > ID_LABEL_LAST) continue;
        wxWindow* page = GetTabPage(static_cast<int>(id));
        if (!page) continue;
        if (page->IsShown()) {
            // The page in view is about to lose its button, so a click on the ID_TAB_ORG tab is
            // posted. Being pending, it is handled after this method has rebuilt the tabs; the
            // queue takes a copy, so the local event may go.
            wxCommandEvent click(wxEVT_BUTTON, ID_TAB_ORG);
            click.SetEventObject(this);
            AddPendingEvent(click);
        }
        if (SkinButton* button = m_renderer.GetSkinButton(static_cast<int>(id))) button->Show(false);
    }
    m_labelButtonIds.Clear();
    const LabelsStoreArray labels = InterfaceLabelsManager::GetInstance()->PersisteGetLabelsByOrder();
    SkinButton* templ = m_renderer.GetSkinButton(ID_LABEL_TEMPLATE);
    // Without a template button the column starts at 204.
    const int top = templ ? templ->GetRect(wxSize(0, 0)).y : 204;
    for (size_t k = 0; k < labels.GetCount(); ++k) {
        const InterfaceLabel& label = labels[k];
        SkinButton* button = m_renderer.GetSkinButton(static_cast<int>(label.GetIndex()));
        if (label.GetLabel().empty() || !button) continue;
        wxRect rect = button->GetRect(wxSize(0, 0));
        // The slot follows the label's place in the store: from 204 the third label stands at 204
        // + 2 * 38 = 280. A label skipped above leaves its slot empty and does not move the later
        // ones up.
        rect.y = top + 38 * static_cast<int>(k);
        // Its full height again: a low panel's rail may have shortened it.
        if (const auto design = m_railDesign.find(label.GetIndex()); design != m_railDesign.end())
            rect.height = design->second.height;
        button->SetRect(rect);
        button->SetText(label.GetName());
        button->Show(true);
        // Noted before LayOutRail runs, so the next round can give the button back its full
        // height.
        m_railDesign[static_cast<int>(label.GetIndex())] = {rect.y, rect.height};
        m_labelButtonIds.Add(label.GetIndex());
    }
    LayOutRail();
}

void DaxFrmMain::OnIconButton(wxCommandEvent& event) {
    // A counter beside its button ("[1]") is part of the button.
    const int id = ButtonOfCounter(event.GetId());
    // The script is asked before the client acts, and with the mapped id: a click on counter 1251
    // reaches it as 1208.
    if (InterceptedClick(id)) return;
    switch (id) {
        case ID_HEAD:
            talvix::shell::ShowSettingsPage(1024, talvix::shell::SettingsPlacement::AsItIs);
            break;
        case 1127:
            OpenInBrowser(SsoAddress("online_bussniss_hall_emp"));
            break;
        case 1128: {
            const wxString address = SsoAddress("today_info");
            if (!address.empty()) WebInfoIEFrame::ShowBeside(_("Today Info"), address, MainWindow());
            break;
        }
        case 1209:
            OfflineMsgFrm::Get()->ShowOfflineMsg();
            break;
        case 1214:
            OpenInBrowser(AddressOfKey("szwork_unreademail"));
            break;
        case ID_STATUS:
            ShowStatusMenu();
            break;
        case 1208:
            OpenFlashingSession();
            break;
        default:  // 1210: nothing
            break;
    }
}

void DaxFrmMain::OnTabButton2(wxCommandEvent& event) {
    const int id = event.GetId();
    // A click taken by a script leaves here, so the selection at the end is not refreshed either.
    if (InterceptedClick(id)) return;
    if (id == 1221) {
        DaxNetFaxManager* fax = DaxNetFaxManager::GetInstance();
        // The local setting is checked before the rights, so a user lacking both sees only the
        // first message. Either right, sending or receiving, is enough to go on.
        if (!fax->GetLocalFaxConfig())
            TipBox(_("You have no right to send netfax!"));
        else if (!fax->GetSendRight() && !fax->GetRecvRight())
            TipBox(_("You have no right to operate netfax!"));
        else
            DaxNetFaxSelectDlg::GetNetFaxSelect();
    } else if (id == 1119) {
        LectureListFrm::GetInstance()->ShowLectureList();
    } else if (id == 1121) {
        ShowSubjectChatRoom();
    } else if (id == 1219 || id == 1220) {
        mainpanel::OpenSecretaryFrame();
    }
    // The tab column keeps showing which page is in view.
    for (const auto& entry : m_tabPages) {
        // The first entry whose page is shown gets the selection and ends the loop; entries
        // without a page or a button are passed over.
        SkinButton* button = m_renderer.GetSkinButton(entry.first);
        if (entry.second && entry.second->IsShown() && button) {
            button->SetSelect(true, true);
            break;
        }
    }
}

// Unlike OnIconButton and OnTabButton2, this handler does not offer the click to a script first.
void DaxFrmMain::OnQuickClick(wxCommandEvent& event) {
    const int id = event.GetId();
    switch (id) {
        case 1201:
            DaxSmsManager::SendSms("", "");
            break;
        case 1202: {
            ScreenDlg capture(nullptr);  // stays on top of every window
            // The picture is pasted only when the capture ends with OK; cancelling leaves the chat
            // as it was.
            if (capture.ShowModal() == wxID_OK) MessageManager::GetInstance()->PasteCutScreen();
            break;
        }
        case 1203:
            if (DAXCframe* frame = MainWindow()) frame->OnOperatorViewMessage(event);
            break;
        case 1204: {
            DebtSearchFrame* search = DebtSearchFrame::GetInstance();
            search->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
            search->Show(true);
            // wxGTK yields to the active event loop here and crashes without one.
            if (wxEventLoopBase::GetActive()) search->RequestUserAttention(true);
            // An iconised window is only brought back; one that is already open gets the
            // stay-on-top style and is raised.
            if (search->IsIconized()) {
                search->Iconize(false);
            } else {
                // The old style is read and extended, since setting the flag alone would drop the
                // window's other style bits.
                search->SetWindowStyleFlag(search->GetWindowStyleFlag() | wxSTAY_ON_TOP);
                search->Raise();
            }
            break;
        }
        case 1205:
            OpenInBrowser(AddressOfKey("bbs"));
            break;
        case 1206: {
            // Each click makes a frame of its own without a parent. No pointer to it is kept here,
            // so the frame has to see to its own end.
            auto* disk = new NetDiskFrame(nullptr, wxID_ANY, _("Net Hard Disk"), wxDefaultPosition, wxSize(620, 480),
                                          wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER);
            disk->ShowNetDisk(NetDiskManager::GetInstance()->GetNetDisk());
            disk->Centre(wxBOTH | wxCENTRE_ON_SCREEN);
            disk->Show();
            break;
        }
        case 1211:
            DaxEmailManager::SendEmail("", "");
            break;
        case 1218: {
            EmailComposer composer("", "");
            DaxEmailManager::AddReceEmail(composer, SystemConfigManage::GetInstance()->GetAdviceEmail());
            composer.Open();
            break;
        }
        case 1222:
            talvix::shell::ShowSettingsPage(4, talvix::shell::SettingsPlacement::AsItIs);
            break;
        case 1271:
            WebInfoIEFrame::ShowPage(_("Customer State"), AddressOfKey("Talvixseathead"), wxSize(650, 480));
            break;
        case 1272:
            WebInfoIEFrame::ShowPage(_("Message to do"), AddressOfKey("messagetodo"));
            break;
        case 1701:
            OpenInBrowser(AddressOfKey("TalvixMyBlog"));
            break;
        case 1702:
            OpenInBrowser(AddressOfKey("TalvixMyForum"));
            break;
        case 1703:
            OpenInBrowser(AddressOfKey("TalvixMyWiki"));
            break;
        default:
            break;
    }
}

void DaxFrmMain::OnWebInfoButton(wxCommandEvent& event) {
    SkinButton* on = m_renderer.GetSkinButton(1117);
    SkinButton* off = m_renderer.GetSkinButton(1118);
    if (!on || !off || !MainWindow()) return;
    // The two buttons take turns: a click on 1118 hides it and shows 1117, and any other id does
    // the reverse, so one of them is shown afterwards.
    const bool showingOn = event.GetId() == 1118;
    on->Show(showingOn);
    off->Show(!showingOn);
}

void DaxFrmMain::OnWebButton(wxCommandEvent&) {
    DaxChatRoom::ShowFrame(MessageManager::GetInstance()->GetSubjectTalkFrameEx());
}

// Opens the panel for 1215 and closes it for any other id. The buttons are swapped where they
// exist, but the panel is switched even without them.
void DaxFrmMain::OnCallCenterButton(wxCommandEvent& event) {
    DAXCframe* frame = MainWindow();
    if (!frame) return;
    SkinButton* open = m_renderer.GetSkinButton(1215);
    SkinButton* close = m_renderer.GetSkinButton(1216);
    if (event.GetId() == 1215) {
        // The panel is shown before the frame is maximised. Closing goes the other way round, so
        // that the panel is taken away from a frame that is back at its normal size.
        frame->ShowCallCenterPanel(true);
        if (open) open->Show(false);
        if (close) close->Show(true);
        if (!frame->IsMaximized()) frame->Maximize(true);
    } else {
        // wxGTK's Restore() only de-iconises: a maximised window is given
        // back its size by un-maximising it.
        if (frame->IsMaximized()) frame->Maximize(false);
        frame->ShowCallCenterPanel(false);
        if (open) open->Show(true);
        if (close) close->Show(false);
    }
}

void DaxFrmMain::OnCallCenterEnable(wxCommandEvent&) {
    // Either the call-centre setting or role 2 is enough.
    if (!GetEnableCallCenter() && GetMyUserRole() != 2) return;
    // Posts the click of the open button instead of opening the panel here, so frame and buttons
    // change together in OnCallCenterButton, after this handler has returned.
    wxCommandEvent click(wxEVT_BUTTON, 1215);
    click.SetEventObject(this);
    AddPendingEvent(click);
}

// Moves the two secretary buttons out of the subject button's way. With that one hidden nothing
// moves, and buttons moved earlier stay where they are.
void DaxFrmMain::RealignSecretaryButtons() {
    SkinButton* subject = m_renderer.GetSkinButton(1121);
    if (!subject || !subject->IsShown()) return;
    const wxSize size = GetSize();
    const int y = subject->GetRect(size).y;
    for (const int id : {1219, 1220}) {
        SkinButton* button = m_renderer.GetSkinButton(id);
        if (!button) continue;
        wxRect rect = button->GetRect(size);
        // Only an exact overlap moves a button: with the subject button at 300, one at 300 goes to
        // 339. The next call finds 339 and leaves it, so repeated calls do not push it further
        // down.
        if (rect.y == y) rect.y += 39;
        button->SetRect(rect);
    }
}

void DaxFrmMain::OnUserRoleChange(wxCommandEvent&) {
    SkinButton* subject = m_renderer.GetSkinButton(1121);
    if (!subject) return;
    const int role = GetMyUserRole();
    // Roles other than 0 and 1 leave the button as it is.
    if (role == 1) subject->Show(true);
    if (role == 0) subject->Show(false);
    // Must follow the change above, as it reads whether the subject button is shown.
    RealignSecretaryButtons();
}

void DaxFrmMain::OnSecretaryCome(JabberEvent&) {
    // Placed before they are shown, so they do not appear on top of the subject button first.
    RealignSecretaryButtons();
    mainpanel::ShowSecretaryButtons(m_renderer);
}
