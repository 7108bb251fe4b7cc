#include "PersonalSettingManager.h"

#include "IQProviderManager.h"
#include "MessageConfig.h"
#include "OrgUtil.h"
#include "Packet_Iq.h"
#include "ReplyMessageManager.h"
#include "ViewConfig.h"
#include "wxXml2.h"

namespace {
const char* const kNamespace = "jabber:iq:talvix:personalsetting";

/// 1 for "true", 0 for "false", -1 for anything else.
int Switch(const wxString& text) {
    if (text == "true") return 1;
    if (text == "false") return 0;
    return -1;
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(IQPersonalSettingProvider, IQProvider);

PersonalSettingManager::PersonalSettingManager() {
    IQProviderManager::GetInstance()->RegisterProvider(kNamespace, "IQPersonalSettingProvider");
}

PersonalSettingManager* PersonalSettingManager::GetInstance() {
    static PersonalSettingManager instance;
    return &instance;
}

bool PersonalSettingManager::GetPersonalSetting() { return !OrgUtil::SendIqGet(kNamespace).empty(); }

int PersonalSettingManager::Apply(const wxXml2Node& query) {
    int applied = 0;
    wxArrayString replies;
    for (wxXml2Node c = query.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.GetName() == "reply") {
            replies.Add(c.GetNodeContent());
        } else if (c.GetName() == "sound" && Switch(c.GetPropVal("on")) >= 0) {
            SetAudioSwitch(Switch(c.GetPropVal("on")) == 1);
            ++applied;
        } else if (c.GetName() == "tips" && Switch(c.GetPropVal("show")) >= 0) {
            SetShowAtStartup(Switch(c.GetPropVal("show")) == 1);
            ++applied;
        }
    }
    if (!replies.IsEmpty()) {
        ReplyMessageManager::GetInstance()->SetTexts(replies);  // trims, cuts and limits them
        ++applied;
    }
    return applied;
}

Packet_Iq* IQPersonalSettingProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet || packet->GetRootType().CmpNoCase("result") != 0) return nullptr;
    const wxXml2Node query = packet->GetNode().GetFirstChildElement();
    if (!query) return nullptr;
    PersonalSettingManager::Apply(query);
    PersonalSettingManager::GetInstance()->CountAnswer();
    return nullptr;
}
