/*
 * Turns a system configuration reply into stored settings and events. ParseIQ accepts a result
 * stanza, takes its first child as the query and passes it to four readers, each scanning the
 * children for its own elements and skipping the rest. The work mode reader sends its events
 * itself, while the voice and company readers return whether they stored something and ParseIQ
 * then sends theirs. Values are stored before their event goes out, so a listener that reads the
 * setting back gets the new one.
 */
#include "IQSystemConfigProvider.h"

#include "ChatWindowConfig.h"
#include "CoreLog.h"
#include "EmailAddress.h"
#include "DaxJabberEventCenter.h"
#include "OrgEventTypes.h"
#include "Packet_Iq.h"
#include "PanelEventTypes.h"
#include "SystemConfigManage.h"
#include "wxXml2.h"

wxIMPLEMENT_DYNAMIC_CLASS(IQSystemConfigProvider, IQProvider);

// The first voice element decides: when it is refused the search ends there, a later one is not
// tried, and the configuration stored before stays.
bool IQSystemConfigProvider::TakeVoice(const wxXml2Node& query) {
    for (wxXml2Node child = query.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (child.GetName() != "voice") continue;
        VoiceConfig voice;
        wxString error;
        if (!VoiceConfig::FromElement(child, &voice, &error)) {
            chatkernel::LogWarning("voice configuration refused: " + error);
            return false;
        }
        SystemConfigManage::GetInstance()->SetVoiceConfig(voice);
        return true;
    }
    return false;
}

bool IQSystemConfigProvider::TakeCompany(const wxXml2Node& query) {
    for (wxXml2Node child = query.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (child.GetName() != "company") continue;
        CompanyInfo company;
        // A title bar shows one line: control characters go.
        for (const wxUniChar c : child.GetPropVal("name"))
            if (c >= 0x20 && c != 0x7f) company.name += c;
        SystemConfigManage::GetInstance()->SetCompanyInfo(company);
        return true;
    }
    return false;
}

void IQSystemConfigProvider::TakeWorkMode(const wxXml2Node& query) {
    for (wxXml2Node child = query.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (child.GetName() != "workmode") continue;
        const wxString role = child.GetPropVal("role");
        // Takes exactly one digit: "7" sets role 7, while "12", "x" or a missing value leaves the
        // role as it was and sends no event.
        if (role.length() == 1 && role[0] >= '0' && role[0] <= '9') {
            SetMyUserRole(role[0] - '0');
            wxCommandEvent changed(talEVT_USERROLE_CHANGE, 0);
            DaxJabberEventCenter::GetInstance()->SendEvent(changed, 0);
        }
        const wxString callCentre = child.GetPropVal("callcenter");
        // Compared exactly, so "True" or a missing value leaves the switch alone instead of
        // turning it off.
        if (callCentre == "true" || callCentre == "false") {
            SetEnableCallCenter(callCentre == "true");
            wxCommandEvent enabled(talEVT_CALLCENTER_ENABLE_COME, 0);
            DaxJabberEventCenter::GetInstance()->SendEvent(enabled, 0);
        }
        return;
    }
}

// The loop has no early return: both elements may come in either order, and of repeated ones the
// last accepted value stays.
void IQSystemConfigProvider::TakeAdviceAndFileService(const wxXml2Node& query) {
    SystemConfigManage* config = SystemConfigManage::GetInstance();
    for (wxXml2Node child = query.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (child.GetName() == "advice") {
            const wxString address = child.GetPropVal("email");
            if (IsPlainEmailAddress(address))
                config->SetAdviceEmail(address);
            else
                chatkernel::LogWarning("advice address refused: no plain e-mail address");
        } else if (child.GetName() == "filetransfer") {
            const wxString resume = child.GetPropVal("resume");
            if (resume == "true" || resume == "false") config->SetNewVersion(resume == "true");
        }
    }
}

Packet_Iq* IQSystemConfigProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet || packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node query = packet->GetNode().GetFirstChildElement();
    if (!query) return nullptr;
    TakeWorkMode(query);
    TakeAdviceAndFileService(query);
    if (TakeVoice(query)) {
        JabberEvent voice(jabEVT_JABBER_VOICE_COME, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(voice, 0);
    }
    if (TakeCompany(query)) {
        JabberEvent company(jabEVT_JABBER_COMPANYINFO_COME, 0);
        DaxJabberEventCenter::GetInstance()->SendEvent(company, 0);
    }
    // The result is null even on success, since the content has already gone into
    // SystemConfigManage and there is no packet of a special kind to hand on.
    return nullptr;
}

bool IQSystemConfigProvider::DoWithIQ(Packet_Iq*) { return true; }
