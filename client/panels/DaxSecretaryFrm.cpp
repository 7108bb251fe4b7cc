/*
 * Shows the secretary settings and hands them to MySecretaryManager when the user presses OK. The
 * frame is a single instance behind a static pointer, and it wraps a panel that fills its radio
 * buttons and its tree from the manager when it is built. OK starts disabled; change events from
 * the controls, the tree or the event centre enable it. OK applies the settings and closes the
 * frame, Cancel only closes it. Closing clears the static pointer at once, while the frame itself
 * is deleted later.
 */
#include "DaxSecretaryFrm.h"

#include <vector>

#include <wx/dateevt.h>
#include <wx/radiobut.h>
#include <wx/thread.h>

#include "ChatHelpers.h"
#include "DaxBorder.h"
#include "DaxJabberEventCenter.h"
#include "DaxSecretaryTree.h"
#include "DaxSelectUser.h"
#include "DaxSkinResource.h"
#include "DaxUserSimpleInfo.h"
#include "DaxWindowManager.h"
#include "MySecretaryManager.h"
#include "OrgEventTypes.h"
#include "OrgUtil.h"
#include "QBitmapButton.h"
#include "SkinButton.h"
#include "SkinButtonImages.h"
#include "SkinWindowEngine.h"

namespace {
DaxSecretaryFrm* s_secretaryFrm = nullptr;
// Guards creating and clearing s_secretaryFrm.
wxMutex s_instanceLock;

/// The change events that count as a change of the settings.
const std::vector<wxEventType>& ChangeEvents() {
    // ConnectChangeEvents walks this list both to connect and to disconnect, so a new kind of
    // control needs only its event type added here.
    static const std::vector<wxEventType> types = {wxEVT_TEXT,     wxEVT_COMBOBOX, wxEVT_LISTBOX,
                                                   wxEVT_CHECKBOX, wxEVT_BUTTON,   wxEVT_RADIOBOX,
                                                   wxEVT_RADIOBUTTON, wxEVT_DATE_CHANGED};
    return types;
}

}  // namespace

DaxSecretaryPanel::DaxSecretaryPanel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxPoint(0, 0), size) {
    // The renderer must be set up first: the four skin points below and the OK button looked up
    // later come from it.
    m_renderer.SetWindow(this, "secretary_background", 7);
    const wxPoint selectAt = m_renderer.GetSkinPoint(2001);
    const wxPoint borderAt = m_renderer.GetSkinPoint(2002);
    const wxPoint onAt = m_renderer.GetSkinPoint(2003);
    const wxPoint offAt = m_renderer.GetSkinPoint(2004);

    const wxColour radioBackground(176, 222, 255);
    // wxRB_GROUP starts a group and the two radio buttons created next join it, so checking one
    // unchecks the others. Keep the three creations together.
    m_on = new wxRadioButton(this, ID_ON, wxEmptyString, onAt, wxDefaultSize, wxRB_GROUP);
    m_off = new wxRadioButton(this, ID_OFF, wxEmptyString, offAt);
    // A toolkit radio group always keeps one button checked: a hidden third
    // button of the group shows "neither" for an unknown state.
    m_neither = new wxRadioButton(this, wxID_ANY, wxEmptyString, offAt);
    m_neither->Hide();
    m_on->SetBackgroundColour(radioBackground);
    m_off->SetBackgroundColour(radioBackground);
    m_on->SetToolTip(_("On"));
    m_off->SetToolTip(_("Off"));
    // With true, a state that is neither kOn nor kOff checks the hidden button, so On and Off both
    // look unchecked.
    PreselectFromState(true);

    m_border = new DaxBorder(this, ID_BORDER, borderAt, wxSize(100, 163), DaxBorder::BorderAll);
    m_border->SetBorderColour(DaxSkinResource::GetInstance()->GetColour("color_default_border"), false);
    m_tree = new DaxSecretaryTree(m_border, wxID_ANY, wxDefaultPosition, m_border->GetSize(), kPeopleTreeStyle);
    m_border->SetWindow(m_tree);

    m_select = new QBitmapButton(this, ID_SELECT, DaxSkinResource::GetInstance()->GetBitmap("secretarySelBtn"),
                                 selectAt, wxSize(60, 22), 0x100185, wxDefaultValidator, "button");
    SetSkinButtonImages(m_select, "secretarySelBtn", "secretarySelBtnOver", "secretarySelBtnSel",
                        "secretarySelBtnDisable");
    m_select->SetToolTip(_("Select Secretary"));
    // With false, an unknown state leaves the radio buttons as the first call set them.
    PreselectFromState(false);

    MySecretaryManager* manager = MySecretaryManager::GetInstance();
    // Ids are compared without their resource, so "ann@host/pc" and "ann@host/home" count as the
    // same person. The chosen secretary is listed only if the manager's id list contains it too.
    const wxString chosen = GetJidWithoutResource(manager->GetSelectSecId());
    for (const wxString& id : manager->GetSecIds()) {
        const wxString bare = GetJidWithoutResource(id);
        if (bare == chosen)
            AddChosenSecretary(bare);
        else
            AddCandidate(bare);
    }
    if (SkinButton* ok = m_renderer.GetSkinButton(ID_OK)) ok->Enable(false);
    // Connected after the radio buttons and the tree are filled, so setting up the panel does not
    // enable OK.
    ConnectChangeEvents(this, true);

    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_SECRETARYSETTING_CHANGE, "DaxSecretaryPanel",
                                                  "jabEVT_JABBER_SECRETARYSETTING_CHANGE");
    Bind(jabEVT_JABBER_SECRETARYSETTING_CHANGE, &DaxSecretaryPanel::OnServerChange, this);
    Bind(wxEVT_BUTTON, &DaxSecretaryPanel::OnSkinButton, this, ID_OK);
    Bind(wxEVT_BUTTON, &DaxSecretaryPanel::OnSkinButton, this, ID_CANCEL);
    Bind(wxEVT_BUTTON, &DaxSecretaryPanel::OnSelectSecretary, this, ID_SELECT);
    // The user's marks and removals in the list count as changes too.
    Bind(daxEVT_SELECTED_TREE_CHANGED, [this](wxCommandEvent&) { EnableOk(); });
}

DaxSecretaryPanel::~DaxSecretaryPanel() {
    // The event centre was given this panel as a receiver, so the registration has to end before
    // the panel is gone.
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
}

void DaxSecretaryPanel::PreselectFromState(bool anyState) {
    const int state = MySecretaryManager::GetInstance()->GetState();
    if (state == MySecretaryManager::kOn || state == MySecretaryManager::kOff) {
        m_on->SetValue(state == MySecretaryManager::kOn);
        m_off->SetValue(state == MySecretaryManager::kOff);
    } else if (anyState) {
        m_neither->SetValue(true);
    }
}

void DaxSecretaryPanel::AddChosenSecretary(const wxString& jid) {
    if (!m_tree->TestIsIn(jid)) m_tree->InsertSelSecItem(jid);
}

// The tree is searched first, so a jid already listed causes neither a second entry nor a request
// to the organisation service.
void DaxSecretaryPanel::AddCandidate(const wxString& jid) {
    if (m_tree->TestIsIn(jid)) return;
    const wxString bare = GetJidWithoutResource(jid);
    const DaxUserSimpleInfo user = GetUserSimpleInfo(bare);
    if (user.IsValid())
        m_tree->InsertUserItem(m_tree->GetRootItem(), user, nullptr, -1, true);
    else
        OrgUtil::GetInstance()->GetUserInfo(bare, false);
}

// Reads the controls as they stand now. On sends the tree's list and its chosen secretary; Off
// sends an empty list whatever the tree holds. With the hidden button checked both tests fail and
// the manager keeps its settings.
void DaxSecretaryPanel::ApplySettings() {
    MySecretaryManager* manager = MySecretaryManager::GetInstance();
    if (m_on->GetValue())
        manager->TurnOnMySecretary(m_tree->GetSelected(0), m_tree->GetSelSecID());
    else if (m_off->GetValue())
        manager->TurnOffMySecretary(wxArrayString());
}

bool DaxSecretaryPanel::IsOkEnabled() const {
    const SkinButton* ok = m_renderer.GetSkinButton(ID_OK);
    return ok && ok->IsEnabled();
}

void DaxSecretaryPanel::EnableOk() {
    // The renderer may have no OK button, for which the pointer is null. The button is reached
    // through the renderer and not as a child of the panel, so the panel is repainted to show the
    // new state.
    if (SkinButton* ok = m_renderer.GetSkinButton(ID_OK)) {
        ok->Enable(true);
        Refresh(false);
    }
}

void DaxSecretaryPanel::ConnectChangeEvents(wxWindow* window, bool connect) {
    // The controls' change events rise to the panel (command events
    // propagate), so one connection per kind covers every descendant,
    // including controls added later.
    for (const wxEventType type : ChangeEvents()) {
        // Disconnect finds a connection by the same type, handler and sink that Connect was given,
        // so both calls must keep identical arguments.
        if (connect)
            window->Connect(type, wxEventHandler(DaxSecretaryPanel::OnSettingChanged), nullptr, this);
        else
            window->Disconnect(type, wxEventHandler(DaxSecretaryPanel::OnSettingChanged), nullptr, this);
    }
}

void DaxSecretaryPanel::OnSettingChanged(wxEvent& event) {
    // The skin's own OK and Cancel are no change of the settings.
    if (event.GetEventObject() != this) EnableOk();
    // Skipping leaves the event to further handlers; this one only watches.
    event.Skip();
}

// A change reported from outside enables OK but reloads nothing: the radio buttons and the tree
// keep what they show.
void DaxSecretaryPanel::OnServerChange(JabberEvent& event) {
    event.Skip();
    EnableOk();
}

void DaxSecretaryPanel::OnSkinButton(wxCommandEvent& event) {
    // The settings must be applied before Close, which starts the end of the frame and of this
    // panel. The frame's deletion is deferred, so returning from this handler still works.
    if (event.GetId() == ID_OK) ApplySettings();
    if (wxWindow* frame = wxGetTopLevelParent(this)) frame->Close();
}

void DaxSecretaryPanel::OnSelectSecretary(wxCommandEvent& event) {
    // Skipping lets the button event go on to OnSettingChanged after this handler, which enables
    // OK even if no user was picked.
    event.Skip();
    DaxSelectUser select(nullptr, 2, true, _("Select User:"), 10018, _("Usrer:"), wxDefaultPosition, wxSize(450, 330),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    select.SetTitle(_("Select Secretary"));
    select.ShowModal();
    // Users already listed are passed over, and one without local information is requested and
    // does not appear now.
    for (const wxString& jid : select.GetSelectedUsers()) AddCandidate(jid);
}

DaxSecretaryFrm* DaxSecretaryFrm::GetInstance() {
    if (!s_secretaryFrm) {
        // The second test under the lock keeps two callers that both saw null from building two
        // frames. The constructor runs with the lock held, so it must not take the lock or call
        // GetInstance, or it would block itself.
        wxMutexLocker lock(s_instanceLock);
        if (!s_secretaryFrm) s_secretaryFrm = new DaxSecretaryFrm();
    }
    return s_secretaryFrm;
}

DaxSecretaryFrm* DaxSecretaryFrm::Existing() {
    return s_secretaryFrm;
}

DaxSecretaryFrm::DaxSecretaryFrm()
    : wxFrame(nullptr, wxID_ANY, _("Secretary Spokesman Settings"), wxDefaultPosition, wxSize(393, 258),
              wxDEFAULT_FRAME_STYLE & ~wxMAXIMIZE_BOX) {
    // The panel is laid out at fixed skin points for one size, so the frame gives up its resize
    // border as well as the maximise box.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);
    m_panel = new DaxSecretaryPanel(this, GetClientSize());
    DaxWindowManager::Get()->Register(this);
    SkinWindowEngine::Get()->Attach(this, "SmsSend_Frame", 2, 0);
    const wxColour background = DaxSkinResource::GetInstance()->GetColour("sendsms_background_colour");
    if (background.IsOk()) SetBackgroundColour(background);
    // A closed frame waits for its deletion; the next request must build a new one.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        {
            // The inner block releases the lock before the event goes on.
            wxMutexLocker lock(s_instanceLock);
            if (s_secretaryFrm == this) s_secretaryFrm = nullptr;
        }
        // Without Skip the default close handling would not run and the frame would never be
        // destroyed.
        event.Skip();
    });
}

DaxSecretaryFrm::~DaxSecretaryFrm() {
    SkinWindowEngine::Get()->Detach(this);
    DaxWindowManager::Get()->UnRegister(this);
    wxMutexLocker lock(s_instanceLock);
    // A new frame may have been built between the closing of this one and its deletion; the
    // comparison keeps this destructor from clearing the newer pointer.
    if (s_secretaryFrm == this) s_secretaryFrm = nullptr;
}
