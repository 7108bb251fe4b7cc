#pragma once
// Reads the deployment's system configuration into SystemConfigManage.
#include "IQProvider.h"

class wxXml2Node;

/// Provider of jabber:iq:talvix:systemconfig replies: the voice
/// configuration (then jabEVT_JABBER_VOICE_COME) and the work mode.
class IQSystemConfigProvider : public IQProvider {
public:
    IQSystemConfigProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq* packet) override;

    /// Takes the voice element of a reply's query; false when it was absent or refused.
    static bool TakeVoice(const wxXml2Node& query);
    /// Takes the work mode (<workmode role="0-9" callcenter="true|false"/>): sets the
    /// user's role and the call-centre switch and announces each value given.
    static void TakeWorkMode(const wxXml2Node& query);
    /// Takes the company record (<company name=".."/>); false when absent.
    static bool TakeCompany(const wxXml2Node& query);
    /// Takes the advice mail address (<advice email=".."/>, refused unless a
    /// plain e-mail address) and the file service's version
    /// (<filetransfer resume="true|false"/>).
    static void TakeAdviceAndFileService(const wxXml2Node& query);

private:
    wxDECLARE_DYNAMIC_CLASS(IQSystemConfigProvider);
};
