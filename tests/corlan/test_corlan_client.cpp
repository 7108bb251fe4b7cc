// The plug-in in the client: the main panel asks for the interface labels
// once the organisation has loaded, and the main window empties the labels
// and lectures when the connection is lost, so the next sign-in asks again.
#include <gtest/gtest.h>

#include <string>

#include "DaxJabberJob.h"
#include "InterfaceLabelsManager.h"
#include "LectureManager.h"
#include "ChatHelpers.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"

using talvix::test::BareXmppClient;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

class CorlanClient : public talvix::test::MainPanelFixture {
protected:
    size_t LabelRequests() const {
        const std::string log = s_xmpp->Log();
        const std::string line = "talvix-request get jabber:iq:getinterfacelabels from alice@";
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }
    static size_t StoredLabels() { return InterfaceLabelsManager::GetInstance()->PersisteGetLabelsByOrder().GetCount(); }
};

}  // namespace

TEST_F(CorlanClient, LabelsOncePerSignInAndForgottenWhenTheConnectionIsLost) {
    const size_t before = LabelRequests();
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    ASSERT_TRUE(PumpUntil([] { return StoredLabels() == 1; }, kSlowWaitMs)) << s_xmpp->Log();
    EXPECT_EQ(InterfaceLabelsManager::GetInstance()->PersisteGetUrlByIndex(31001), s_web->Url("/label.html"));
    EXPECT_EQ(LabelRequests(), before + 1);

    LectureBean lecture;
    lecture.SetSessionId("kept-until-lost");
    LectureManager::GetInstance()->PersisteSaveLecture(lecture);

    // A second session with the client's resource ends the client's session.
    {
        BareXmppClient intruder("alice", s_xmpp->Domain(), "secret", "DAXJABBER", "127.0.0.1", s_xmpp->Port(),
                                s_xmpp->CaFile());
        ASSERT_TRUE(intruder.SignIn(kSlowWaitMs));
        LectureBean out;
        EXPECT_TRUE(PumpUntil([&] {
            return StoredLabels() == 0 && !LectureManager::GetInstance()->GetLectureBean("kept-until-lost", out);
        }, kSlowWaitMs));
    }

    // The next sign-in asks again.
    CloseClient();
    DaxJabberJob::Release();
    SetTalLoadCompleted(false);
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    ASSERT_TRUE(PumpUntil([] { return StoredLabels() == 1; }, kSlowWaitMs));
    EXPECT_TRUE(PumpUntil([&] { return LabelRequests() >= before + 2; }, kSlowWaitMs));
}
