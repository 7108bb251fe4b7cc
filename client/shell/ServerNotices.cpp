// The main window's server notices: changes of the room list, the company
// record, PBX records, SMS results, file offers and video rooms. Each is
// bookkeeping handed on to its owner.
#include "DAXCframe.h"

#include <memory>

#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxRecordManager.h"
#include "DaxSMSSearchCondition.h"
#include "FileOffers.h"
#include "HeldRequests.h"
#include "JabberEvent.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MessageVideoTip.h"
#include "MulticastManager.h"
#include "OrgEventTypes.h"
#include "PbxDirectory.h"
#include "PbxUser.h"
#include "RoomInviteDlg.h"
#include "RoomManager.h"
#include "SmsResultCodeManager.h"
#include "SystemConfigManage.h"
#include "TopFrameEventTypes.h"

namespace {
/// Changes of this integer or below touch the room list; the rest only the chat windows.
constexpr int kLastRoomListChange = 5;

/// A decimal port, 0 when the text is not one.
int ParsePort(const wxString& text) {
    long port = 0;
    // ToLong fails when other characters follow the digits, so "50x" gives 0; "70000" parses but
    // fails the range check and gives 0 too.
    return text.ToLong(&port) && port >= 0 && port <= 65535 ? static_cast<int>(port) : 0;
}
}  // namespace

// Each event needs both halves: Bind ties it to a handler, Register asks the event centre to
// deliver it to this frame. Binding comes first, so an event delivered right after registration
// already finds its handler.
void DAXCframe::RegisterServerNotices() {
    Bind(jabEVT_JABBER_MUC, &DAXCframe::OnMucDisp, this);
    Bind(jabEVT_JABBER_COMPANYINFO_COME, &DAXCframe::OnCompanyInfo, this);
    Bind(jabEVT_JABBER_PBXUSERS_COME, &DAXCframe::OnPbxUsersCome, this);
    Bind(jabEVT_JABBER_SMS_RESULT, &DAXCframe::OnReceSmsRlt, this);
    Bind(jabEVT_JABBER_FILE_COME, &DAXCframe::OnFileCome, this);
    Bind(jabEVT_JABBER_VIDEOROOM_CREATED, &DAXCframe::OnVideoCreate, this);
    Bind(jabEVT_JABBER_FILE_TRANSFER_COMPLETE, &DAXCframe::OnFileComplete, this);
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_MUC, "DAXCframe", "jabEVT_JABBER_MUC");
    centre->Register(this, jabEVT_JABBER_COMPANYINFO_COME, "DAXCframe", "jabEVT_JABBER_COMPANYINFO_COME");
    centre->Register(this, jabEVT_JABBER_PBXUSERS_COME, "DAXCframe", "jabEVT_JABBER_PBXUSERS_COME");
    centre->Register(this, jabEVT_JABBER_SMS_RESULT, "DAXCframe", "jabEVT_JABBER_SMS_RESULT");
    centre->Register(this, jabEVT_JABBER_FILE_COME, "DAXCframe", "jabEVT_JABBER_FILE_COME");
    centre->Register(this, jabEVT_JABBER_VIDEOROOM_CREATED, "DAXCframe", "jabEVT_JABBER_VIDEOROOM_CREATED");
    centre->Register(this, jabEVT_JABBER_FILE_TRANSFER_COMPLETE, "DAXCframe", "jabEVT_JABBER_FILE_TRANSFER_COMPLETE");
}

void DAXCframe::OnMucDisp(JabberMucRoomEvent& event) {
    // A change of 5 or below updates the room list first and then reaches the message manager; a
    // change of 6 goes to the message manager alone.
    if (event.GetInt() <= kLastRoomListChange) {
        const MucRoomBean room = event.GetMucRoomBean();
        // The event's string selects the direction: "1" removes the room, any other text adds it.
        if (event.GetString().CmpNoCase("1") == 0)
            RoomManager::GetInstance()->DeleteRoom(room.GetId());
        else
            RoomManager::GetInstance()->AddRoom(room);
        if (!room.GetMulticastAddr().empty())
            MulticastManager::GetInstance()->AddReceiver(room.GetMulticastAddr(), ParsePort(room.GetMulticastPort()),
                                                         room.GetId(), room.GetInt());
    }
    MessageManager::GetInstance()->OnMucDisp(event);
}

// The event itself is not read: the company record is taken from SystemConfigManage, so it must be
// stored there before this runs. A missing record or an empty name keeps the present title.
void DAXCframe::OnCompanyInfo(JabberEvent&) {
    const CompanyInfo* company = SystemConfigManage::GetInstance()->GetCompanyInfo();
    if (company && !company->name.empty()) SetTitle(company->name);
}

void DAXCframe::OnPbxUsersCome(JabberEvent& event) {
    const auto* pbx = dynamic_cast<const PbxUser*>(event.GetDaxXml());
    if (!pbx || pbx->GetAvayaUsers().IsEmpty()) return;
    // The Avaya number wins when both are filled; the mobile number is looked at only without it.
    // With neither, the users are dropped.
    if (!pbx->GetAvayaNumber().empty())
        PbxDirectory::GetInstance()->OnPbxUserCome(pbx->GetAvayaNumber(), pbx->GetAvayaUsers());
    else if (!pbx->GetMobileNumber().empty())
        PbxDirectory::GetInstance()->OnPbxUserMobileCome(pbx->GetMobileNumber(), pbx->GetAvayaUsers());
}

// One result can carry several codes, and each is handled on its own. With the codes delivered,
// some other type and failed, the records are updated twice and the middle item is skipped.
void DAXCframe::OnReceSmsRlt(JabberMessageEvent& event) {
    const SmsResultBean result = event.GetSmsResultBean();
    for (int i = 0; i < result.GetCount(); ++i) {
        const int type = SmsResultCodeManager::GetCodeType(result.GetItem(i).GetCode());
        if (type != SmsResultCodeManager::CODE_FAILED && type != SmsResultCodeManager::CODE_DELIVERED) continue;
        // The cookie belongs to the whole result, so the items address the same records. A new
        // condition per item keeps the outcome set for one from carrying over to the next.
        auto condition = std::make_unique<DaxSMSSearchCondition>(result.GetCookie());
        if (type == SmsResultCodeManager::CODE_FAILED)
            condition->UpdateUnKnown2UnSuccess();
        else
            condition->UpdateUnKnown2Success();
        DaxRecordManager::GetInstance()->UpdateSmsRecords(*condition);
    }
}

void DAXCframe::OnFileCome(JabberEvent& event) {
    const auto* offer = dynamic_cast<const Dax_xml_StreamInitiation*>(event.GetDaxXml());
    if (!offer) return;
    // The sound below does not depend on what becomes of the offer here; only the audio switch and
    // a configured path decide it.
    MessageManager::GetInstance()->DoFileComing(*offer);
    // A relative sound path counts from the install folder, as for messages.
    if (GetAudioSwitch() && !GetVoiceMessagePath().empty()) PlaySoundFile(GetVoiceMessagePath());
}

void DAXCframe::OnFileComplete(JabberEvent& event) {
    // The cast is unchecked, so whoever sends this event must put a wxString behind its data
    // pointer. Null is allowed and is passed on as an empty string.
    const auto* text = static_cast<const wxString*>(event.GetData());
    MessageManager::GetInstance()->DoFileComplete(text ? *text : wxString());
}

void DAXCframe::OnVideoCreate(JabberEvent& event) {
    const auto* video = dynamic_cast<const VideoParseIQ*>(event.GetDaxXml());
    // A colleague names the members of a video room: the tips count against its creator.
    if (!video) return;
    const wxString creator = video->GetCreator();
    // Held under the creator's bare JID, so rooms created from different devices of one person
    // count together.
    const HeldRequest held{HeldRequests::kNotice, GetJidWithoutResource(creator), wxEmptyString,
                           MessageVideoTip::TextOf(*video), {}};
    // Stored first; its tip, when one may open, is a window on that record.
    HeldRequests::GetInstance()->Arrive(held, "video room", [this, video] {
        // `video` is a plain pointer taken from the event, so this callback may run only while
        // that object lives; it must not be kept for later.
        auto* tip = new MessageVideoTip(this);
        tip->SetVideoData(*video);
        tip->SetDelayMs(RoomInviteDlg::kWaitMs);
        return tip;
    });
}

// Both are cleared together because OnMucDisp fills both: clearing the rooms alone would leave
// multicast receivers for rooms no longer listed.
void DAXCframe::ClearRooms() {
    RoomManager::GetInstance()->Clear();
    MulticastManager::GetInstance()->Clear();
}
