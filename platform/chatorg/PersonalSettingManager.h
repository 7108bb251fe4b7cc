#pragma once
// The user's personal settings kept by the server (the settings frame's
// Personal page): automatic-reply texts, sounds on or off, tips at startup.
#include "IQProvider.h"

class wxXml2Node;

/// Asks for the settings after sign-in; the answer is applied when it comes.
class PersonalSettingManager {
public:
    static PersonalSettingManager* GetInstance();
    /// Sends the request; false when not signed in.
    bool GetPersonalSetting();
    /// Applies an answer's query: `<reply>` texts replace the automatic
    /// replies (when there is one), `<sound on=".."/>` and `<tips show=".."/>`
    /// ("true" or "false") switch sounds and the tip of the day. Local paths
    /// are not taken from the server. The number of settings applied.
    static int Apply(const wxXml2Node& query);
    /// Answers received since start (tests wait for one).
    int GetAnswerCount() const { return m_answers; }
    void CountAnswer() { ++m_answers; }

private:
    PersonalSettingManager();
    int m_answers = 0;
};

/// Provider of jabber:iq:talvix:personalsetting replies.
class IQPersonalSettingProvider : public IQProvider {
public:
    IQPersonalSettingProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq*) override { return true; }

private:
    wxDECLARE_DYNAMIC_CLASS(IQPersonalSettingProvider);
};
