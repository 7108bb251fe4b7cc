// The main panel's soft phone, external calls, desk-phone notice, call-centre
// test and the commands its pages send to the client.
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>

#include "BrowserAddress.h"
#include "ChatHelpers.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxUserSimpleInfo.h"
#include "JabberEvent.h"
#include "PhoneDial.h"
#include "SectionManager.h"
#include "SystemConfigManage.h"
#include "bmPhoneControlCenter.h"

namespace {
void PhoneBox(const wxString& text, const wxString& caption) {
    wxMessageBox(text, caption, wxOK | wxCENTRE, nullptr);
}

/// The VoIP number of the own user record; empty without a record.
wxString OwnVoipNumber() {
    const DaxUserSimpleInfo record = GetUserSimpleInfo(DaxJabberJob::GetInstance()->GetMyJid());
    return record.IsValid() ? record.GetVoipPhone() : wxString();
}
}  // namespace

int DaxFrmMain::IsCallCenterConfig() {
    return m_renderer.GetSkinButton(ID_WEB_OFF) ? 1 : 0;
}

void DaxFrmMain::LoadSoftPhone() {
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    const wxString number = OwnVoipNumber();
    if (phone->GetStartSwitch()) phone->StartUp(nullptr, number, number);
    if (!GetAddPhoneFunction()) return;
    wxWindow* page = GetTabPage(ID_TAB_SOFTPHONE);
    // Without the own number the account would be empty: wait for a later
    // call (the user information or the voice configuration arriving).
    if (!m_softPhoneStarted && page && !number.empty()) {
        m_softPhoneStarted = true;
        phone->StartUp(page, number, number);
    }
    if (page) page->SetBackgroundColour(wxColour(255, 255, 255));
}

void DaxFrmMain::UnLoadSoftPhone() {}

void DaxFrmMain::OnExternalCalMake(wxCommandEvent& event) {
    wxWindow* page = GetTabPage(ID_TAB_SOFTPHONE);
    const wxString number = event.GetString();
    if (!page || number.empty()) return;
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    if (phone->GetRegisterEvent() != bmPhoneControlCenter::REGISTERED) {
        PhoneBox(_("Register not succuess, cann't make call!"), _("Message:"));
        return;
    }
    if (phone->GetCallState() != bmPhoneControlCenter::CALL_NONE) {
        if (phone->GetCallSessionType() == bmPhoneControlCenter::SESSION_VIDEO)
            PhoneBox(_("You have had a video, please hang up the video first"), _("tip"));
        else
            PhoneBox(_("The phone is not in the state of idle,please hang up the call first and wait until the phone "
                       "is idle"),
                     _("tip"));
        return;
    }
    if (page->IsKindOf(wxCLASSINFO(wxScrolledWindow))) {
        wxCommandEvent click(wxEVT_BUTTON, ID_TAB_SOFTPHONE);
        click.SetEventObject(this);
        AddPendingEvent(click);
    }
    talvix::shell::Dial(number);
}

void DaxFrmMain::OnDpxCome(JabberEvent& event) {
    if (event.GetInt() != 0) return;
    if (SkinButton* deskPhone = m_renderer.GetSkinButton(ID_TAB_DESKPHONE)) deskPhone->Show(true);
}

bool DaxFrmMain::JScriptCheck(const wxString name) {
    return name.CmpNoCase("MakeCall") == 0 || name.CmpNoCase("OpenBBSSection") == 0;
}

wxString DaxFrmMain::JScriptProcess(const wxString name, wxArrayString args) {
    if (name.CmpNoCase("MakeCall") == 0 && !args.empty()) {
        bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
        if (phone->GetRegisterEvent() != bmPhoneControlCenter::REGISTERED) {
            PhoneBox(_("Register faild, cann't make call"), _("Message:"));
        } else if (phone->GetCallState() != bmPhoneControlCenter::CALL_NONE) {
            PhoneBox(_("The phone is busy now, please dial later!"), _("Message:"));
        } else {
            // A page's text is dialled only when it is a phone number.
            const wxString number = BrowserAddress::DialNumber(args[0]);
            if (number.empty())
                PhoneBox(_("The page asked to dial something that is no phone number; nothing was dialled."),
                         _("Message:"));
            else
                talvix::shell::Dial(number);
        }
    } else if (name.CmpNoCase("OpenBBSSection") == 0 && args.size() >= 2) {
        SectionManager::GetInstance()->OpenSectionFrm(args[0], args[1]);
    }
    return wxString();
}
